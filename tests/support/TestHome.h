#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh HOME with its own XDG_* folders for the life of the object. Everything the
// programs touch (settings hive, data folder, logs, runtime socket) lands below it.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString configHome() const { return path() + QStringLiteral("/.config"); }
    QString dataHome() const { return path() + QStringLiteral("/.local/share"); }
    QString runtimeDir() const { return path() + QStringLiteral("/run"); }
    QString configDirs() const { return path() + QStringLiteral("/etc-xdg"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[6];
};
