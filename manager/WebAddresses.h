#pragma once

#include <QString>

// The maker's pages the help menu, the support button and the about box open.
namespace WebAddresses {

inline QString homePage()
{
    return QStringLiteral("https://brivano.example.org/");
}
inline QString supportPage()
{
    return QStringLiteral("https://brivano.example.org/support/");
}
inline QString productPage()
{
    return QStringLiteral("https://brivano.example.org/brivdesk/");
}

} // namespace WebAddresses
