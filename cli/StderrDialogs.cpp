/*
 * Answers Dialogs requests without a window: construction registers the object with
 * Dialogs::install, and destruction clears it again. Texts reach m_out through print, normalised
 * by asLines, as UTF-8 and flushed each time. File and password requests give empty or false
 * without printing anything.
 */
#include "cli/StderrDialogs.h"

StderrDialogs::StderrDialogs(std::FILE* out) : m_out(out)
{
    Dialogs::install(this);
}

StderrDialogs::~StderrDialogs()
{
    Dialogs::install(nullptr);
}

QString StderrDialogs::asLines(const QString& text)
{
    QString lines = text;
    // This runs before the lone-\r pass, so "a\r\nb" gives "a\nb" and not "a\n\nb".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!lines.endsWith(QLatin1Char('\n')))
        lines += QLatin1Char('\n');
    return lines;
}

void StderrDialogs::print(const QString& text)
{
    const QByteArray bytes = asLines(text).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_out);
    std::fflush(m_out);
}

void StderrDialogs::message(Kind, const QString& text, const QString&, QObject*)
{
    print(text);
}

// Nobody is there to answer: the cautious answer, as a closed box gives it.
Dialogs::Answer StderrDialogs::ask(const QString& text, Buttons, const QString&, QObject*)
{
    print(text);
    return Answer::No;
}

QString StderrDialogs::openFile(FileRequest&, QObject*)
{
    return QString();
}

QString StderrDialogs::saveFile(FileRequest&, QObject*)
{
    return QString();
}

bool StderrDialogs::password(const QString&, QString*, QObject*)
{
    return false;
}
