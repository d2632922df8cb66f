/*
 * Routes every dialog call through one process-wide pointer: instance returns the installed
 * Dialogs, or a silent fallback when none is installed. ScriptedDialogs installs itself when
 * constructed, logs each call into m_calls and answers from queues the test fills beforehand,
 * taking them front first.
 */
#include "common/dialogs/Dialogs.h"

#include <atomic>

namespace {

// Used before a program installs its dialogs (and by tools without windows): it shows
// nothing and answers as if each dialog had been closed.
class SilentDialogs : public Dialogs
{
public:
    void message(Kind, const QString&, const QString&, QObject*) override {}
    Answer ask(const QString&, Buttons, const QString&, QObject*) override { return Answer::No; }
    QString openFile(FileRequest&, QObject*) override { return QString(); }
    QString saveFile(FileRequest&, QObject*) override { return QString(); }
    bool password(const QString&, QString*, QObject*) override { return false; }
};

SilentDialogs g_silent;
// An atomic pointer, so install and instance can write and read it without a data race; the object
// it points to is not owned.
std::atomic<Dialogs*> g_current{nullptr};

} // namespace

Dialogs& Dialogs::instance()
{
    Dialogs* d = g_current.load();
    return d ? *d : g_silent;
}

void Dialogs::install(Dialogs* d)
{
    g_current.store(d);
}

void InfoMessage(const QString& text, QObject* owner)
{
    Dialogs::instance().message(Dialogs::Kind::Information, text, QString(), owner);
}

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Clears the slot only while this object is still the one installed, so destroying an older
    // script leaves a newer one in place.
    if (&Dialogs::instance() == this)
        Dialogs::install(nullptr);
}

void ScriptedDialogs::message(Kind kind, const QString& text, const QString& caption, QObject*)
{
    m_calls.append({kind, text, caption, {}});
}

Dialogs::Answer ScriptedDialogs::ask(const QString& text, Buttons buttons, const QString& caption, QObject*)
{
    m_calls.append({Kind::Question, text, caption, {}});
    // With no queued answer, Retry/Cancel and Yes/Cancel questions get Cancel and the other button
    // sets get No.
    if (m_answers.isEmpty())
        return buttons == Buttons::RetryCancel || buttons == Buttons::YesCancel ? Answer::Cancel : Answer::No;
    return m_answers.takeFirst();
}

QString ScriptedDialogs::openFile(FileRequest& request, QObject*)
{
    return answerFile(Kind::OpenFile, request);
}

QString ScriptedDialogs::saveFile(FileRequest& request, QObject*)
{
    return answerFile(Kind::SaveFile, request);
}

QString ScriptedDialogs::answerFile(Kind kind, FileRequest& request)
{
    m_calls.append({kind, request.filter, request.title, request});
    if (m_files.isEmpty())
        return QString();
    const auto [path, index] = m_files.takeFirst();
    // A filter index of 0, which is chooseFile's default, leaves request.filterIndex as the caller
    // set it; chooseFile(path, 2) makes it 2.
    if (index > 0)
        request.filterIndex = index;
    return path;
}

bool ScriptedDialogs::password(const QString& label, QString* typed, QObject*)
{
    m_calls.append({Kind::Password, label, QString(), {}});
    if (m_passwords.isEmpty())
        return false;
    const QString p = m_passwords.takeFirst();
    // A queued null string stands for a cancelled prompt and is used up like any other answer.
    if (p.isNull())
        return false;
    if (typed)
        *typed = p;
    return true;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Call& c : m_calls)
        out << c.text;
    return out;
}
