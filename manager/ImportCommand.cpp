/*
 * Runs record imports for the manager window and keeps them from overlapping with two flags.
 * m_running is set only around runImport, and m_offering only while offerWaitingFiles asks its
 * questions. A file handed over during either is queued in m_offered and asked about once both
 * clear. runImport wraps RecordImport with the replace-record question, a delayed progress dialog
 * and the beforeImport and afterImport hooks.
 */
#include "manager/ImportCommand.h"

#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/exchange/ExportTargets.h"
#include "common/exchange/ImportTexts.h"
#include "common/exchange/RecordImport.h"
#include "common/settings/DialogFolders.h"
#include "manager/TReplaceRecordF.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <memory>

namespace {

// The dialog's range is 0 to 1000, so the bar moves in tenths of a percent whatever the row count.
constexpr int kProgressSteps = 1000;
constexpr int kProgressDelayMs = 1000;

std::unique_ptr<QProgressDialog> makeProgressDialog(QWidget* window)
{
    auto dialog = std::make_unique<QProgressDialog>(QStringLiteral("正在导入生日记录..."),
                                                    QStringLiteral("取消导入"), 0, kProgressSteps, window);
    dialog->setObjectName(QStringLiteral("importProgress"));
    dialog->setWindowTitle(QStringLiteral("导入生日"));
    dialog->setWindowModality(Qt::WindowModal);
    // Shown at once, because the caller has already waited the one second.
    dialog->setMinimumDuration(0);
    // The dialog is neither reset nor closed on reaching the maximum; it stays until its owner
    // drops it.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    dialog->setValue(0);
    dialog->show();
    return dialog;
}

} // namespace

ImportCommand::ImportCommand(TDM1& dm, QWidget* window) : m_dm(dm), m_window(window) {}

void ImportCommand::LoadActionExecute()
{
    Dialogs::FileRequest request;
    request.filter = QStringLiteral(
        "纪录文件|*.ntd;*.csv|Brivano数据文件|*.ntd|CSV(逗号分隔)(*.csv)|*.csv|所有文件(*.*)|*.*");
    request.defaultExt = QStringLiteral("ntd");
    request.folder = DialogFolders::startFolder(ExportTargets::recordFolderValue());
    const QString path = Dialogs::instance().openFile(request, m_window);
    // An empty path means the open dialog was cancelled.
    if (path.isEmpty())
        return;
    // The folder is remembered even when the file then turns out to be missing.
    DialogFolders::rememberFolderOf(ExportTargets::recordFolderValue(), path);
    if (!QFileInfo::exists(path)) {
        InfoMessage(ImportTexts::pickedFileMissing(), m_window);
        return;
    }
    ImportRecordFile(path);
}

void ImportCommand::ImportOffered(const QString& path)
{
    // Queued before any check, so a call arriving during a question or an import is kept for
    // later.
    m_offered.append(path);
    offerWaitingFiles();
}

// One question at a time: a file handed over while a question or an import is up waits
// until they are done.
void ImportCommand::offerWaitingFiles()
{
    if (m_offering || m_running)
        return;
    m_offering = true;
    // A Yes answer imports inside this loop. That import's own call to offerWaitingFiles returns
    // at once because m_offering is still set, and files queued meanwhile are taken here.
    while (!m_offered.isEmpty()) {
        const QString next = m_offered.takeFirst();
        if (Dialogs::instance().ask(ImportTexts::confirmImport(next), Dialogs::Buttons::YesNo, QString(),
                                    m_window) == Dialogs::Answer::Yes)
            ImportRecordFile(next);
    }
    m_offering = false;
}

void ImportCommand::ImportRecordFile(const QString& path)
{
    if (m_running)
        return; // the menu is out of reach while an import runs
    // beforeImport can veto the import before any flag is set.
    if (beforeImport && !beforeImport())
        return;
    {
        m_running = true;
        // The guard clears m_running even if runImport throws, and before offerWaitingFiles, which
        // would otherwise return at once.
        const auto done = qScopeGuard([this]() { m_running = false; });
        runImport(path);
    }
    offerWaitingFiles();
}

void ImportCommand::runImport(const QString& path)
{
    RecordImport importer(
        m_dm, [this](const TPersonInfoRecord& existing, const TPersonInfoRecord& incoming, bool& remember) {
            return AskReplaceRecord(existing, incoming, remember, m_window);
        });
    // Made only once the import has run for a second: a small file finishes without any
    // flicker. Until then the window still paints, but takes no input.
    std::unique_ptr<QProgressDialog> progress;
    QElapsedTimer clock;
    clock.start();
    // The dialog is created on the first callback at or after 1000 ms; a file finished sooner
    // never shows one.
    importer.setProgress([this, &progress, &clock](qint64 done, qint64 total) {
        if (!progress && clock.elapsed() >= kProgressDelayMs)
            progress = makeProgressDialog(m_window);
        if (!progress) {
            // Before the dialog exists, only events that are not user input are processed, so the
            // window repaints but ignores clicks and keys.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            return true;
        }
        // e.g. done 250 of total 1000 gives step 250; a total of 0 gives step 0.
        const int step = total > 0 ? static_cast<int>(done * kProgressSteps / total) : 0;
        // Capped at 999, one short of the maximum, so the bar never reads complete while the
        // import is still running.
        progress->setValue(std::min(step, kProgressSteps - 1));
        QCoreApplication::processEvents();
        // The callback returns false once the cancel button has been pressed.
        return !progress->wasCanceled();
    });
    // The closing messages come without the progress dialog in front of them.
    importer.setReadingDone([&progress]() { progress.reset(); });
    importer.run(path);
    if (afterImport)
        afterImport();
}
