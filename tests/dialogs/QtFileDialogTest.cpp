#include "QtTestMain.h"
#include "common/dialogs/QtDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

// The real save dialog, driven offscreen.
class QtFileDialogTest : public QtTestCase
{
    Q_OBJECT
private slots:
    void savingOverAnExistingFileAsksNothingOfItsOwn();
};

void QtFileDialogTest::savingOverAnExistingFileAsksNothingOfItsOwn()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("list.CSV"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Pick the existing file and accept; any question the dialog raises by itself is
    // answered No (which would keep the dialog open) and remembered.
    QStringList raised;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        dialog->selectFile(existing);
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                raised << box->text();
                box->reject();
            }
        });
        // The Save button's slot; it raises the dialog's own question, if any, right here.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
        if (dialog->isVisible()) // still open after the question: give up
            dialog->reject();
    });

    QtDialogs dialogs;
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("电话号码TXT文件(*.txt)|*.txt|电话号码CSV(逗号分隔)文件(*.csv)|*.csv");
    request.filterIndex = 2;
    request.folder = dir.path();
    const QString chosen = dialogs.saveFile(request, nullptr);
    QCOMPARE(raised, QStringList());
    QCOMPARE(QDir::cleanPath(chosen), QDir::cleanPath(existing));
    QCOMPARE(request.filterIndex, 2);
}

BRIVANO_QTEST_MAIN(QtFileDialogTest)
#include "QtFileDialogTest.moc"
