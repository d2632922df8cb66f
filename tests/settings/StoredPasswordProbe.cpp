// Helper for the keyring tests: a second program on the same settings, with the session bus
// (and so the keyring) its environment gives it. The password comes on standard input, never
// on the command line.
//   stored_password_probe write: stores the password read from the first line; prints "written".
//   stored_password_probe check: reads the settings and compares their password with the first
//     line; prints "same", "empty" or "different".
// Exit code 0 when the step ran; the answer is in the output.
#include "common/settings/TAppSettings.h"

#include <QCoreApplication>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    std::string line;
    std::getline(std::cin, line);
    const QString password = QString::fromStdString(line);
    const QByteArray mode(argv[1]);
    TAppSettings s;
    s.ReadFromRegistry();
    if (mode == "write") {
        s.psw = password;
        s.haspsw = true;
        s.WriteToRegistry();
        std::cout << "written" << std::endl;
    } else if (mode == "check") {
        std::cout << (s.psw.isEmpty() ? "empty" : s.psw == password ? "same" : "different") << std::endl;
    } else {
        return 2;
    }
    return 0;
}
