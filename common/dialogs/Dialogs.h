#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Every message box, question, file dialog and password prompt goes through this seam.
// The programs install the Qt implementation (QtDialogs); tests install ScriptedDialogs,
// which records each text and answers from a queue.
//
// Filters are given in the "Description|*.ext|Description|*.a;*.b" form the programs
// use throughout; the implementation turns them into its own form.
class Dialogs
{
public:
    enum class Kind
    {
        Information,
        Plain,
        Warning,
        Error,
        Question,
        OpenFile,
        SaveFile,
        Password
    };
    enum class Buttons
    {
        YesNo,
        YesNoCancel,
        YesCancel,  // Yes answers Yes, Cancel or closing answers Cancel
        RetryCancel // Retry answers Yes, Cancel or closing answers Cancel
    };
    enum class Answer
    {
        Yes,
        No,
        Cancel
    };

    // A file dialog's request; index counts the filter pairs from 1 (as the programs do).
    struct FileRequest
    {
        QString title;
        QString filter;
        int filterIndex = 1;
        QString fileName; // preset name, may be empty
        QString folder;   // starting folder, may be empty
        QString defaultExt;
        bool mustExist = false;
    };

    virtual ~Dialogs() = default;

    // A box with one OK button. An empty caption means the product name "Brivano".
    virtual void message(Kind kind, const QString& text, const QString& caption = QString(),
                         QObject* owner = nullptr) = 0;
    // A question put away without an answer (Escape, the window's close button) answers
    // Cancel, with Yes/No buttons too: callers that must not act on it can tell it from No.
    virtual Answer ask(const QString& text, Buttons buttons, const QString& caption = QString(),
                       QObject* owner = nullptr) = 0;
    // The chosen path, or empty on cancel. On return request.filterIndex holds the filter
    // the user had selected.
    virtual QString openFile(FileRequest& request, QObject* owner = nullptr) = 0;
    virtual QString saveFile(FileRequest& request, QObject* owner = nullptr) = 0;
    // The password dialog: true and the typed text on OK, false on any other close.
    virtual bool password(const QString& label, QString* typed, QObject* owner = nullptr) = 0;

    static Dialogs& instance();
    // Installs d (not owned) for the whole process; nullptr returns to the Qt implementation
    // when the program registered one, else to a silent one that answers No and Cancel.
    static void install(Dialogs* d);
};

// Shorthand for the information box with one OK button the programs call InfoMessage.
void InfoMessage(const QString& text, QObject* owner = nullptr);

// The scripted stand-in for tests: records every call in order and answers from queues.
// An empty answer queue answers No (questions), an empty path (file dialogs) or false
// (password); a test that puts a question away queues Cancel.
class ScriptedDialogs : public Dialogs
{
public:
    struct Call
    {
        Kind kind;
        QString text; // message or question text, file dialog filter, password label
        QString caption;
        FileRequest file;
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // uninstalls itself

    void message(Kind kind, const QString& text, const QString& caption, QObject* owner) override;
    Answer ask(const QString& text, Buttons buttons, const QString& caption, QObject* owner) override;
    QString openFile(FileRequest& request, QObject* owner) override;
    QString saveFile(FileRequest& request, QObject* owner) override;
    bool password(const QString& label, QString* typed, QObject* owner) override;

    void answer(Answer a) { m_answers.append(a); }
    void chooseFile(const QString& path, int filterIndex = 0) { m_files.append({path, filterIndex}); }
    void typePassword(const QString& text) { m_passwords.append(text); }

    const QList<Call>& calls() const { return m_calls; }
    QStringList texts() const; // the text of every call, in order
    void clear() { m_calls.clear(); }

private:
    QString answerFile(Kind kind, FileRequest& request);

    QList<Call> m_calls;
    QList<Answer> m_answers;
    QList<QPair<QString, int>> m_files;
    QList<QString> m_passwords; // a null QString means "cancel"
};
