#include "common/dialogs/QtDialogs.h"

#include "common/dialogs/TPasswordDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

QWidget* ownerWidget(QObject* owner)
{
    return qobject_cast<QWidget*>(owner);
}

QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QStringLiteral("Brivano") : caption;
}

// Message texts use a lone CR as the line break, as the programs always have.
QString displayText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString runFileDialog(Dialogs::FileRequest& request, QObject* owner, QFileDialog::AcceptMode mode)
{
    QFileDialog dlg(ownerWidget(owner), request.title);
    dlg.setAcceptMode(mode);
    // Every caller that replaces a file asks its own overwrite question after it has added
    // the extension; the dialog's own question would come first, about another name.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setFileMode(mode == QFileDialog::AcceptOpen && request.mustExist ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
    const QStringList filters = QtDialogs::qtFilters(request.filter);
    dlg.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dlg.selectNameFilter(filters.at(request.filterIndex - 1));
    if (!request.folder.isEmpty())
        dlg.setDirectory(request.folder);
    if (!request.fileName.isEmpty())
        dlg.selectFile(request.fileName);
    QString ext = request.defaultExt;
    ext.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
    if (!ext.isEmpty())
        dlg.setDefaultSuffix(ext);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    request.filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return dlg.selectedFiles().constFirst();
}

} // namespace

QStringList QtDialogs::qtFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return out;
}

void QtDialogs::message(Kind kind, const QString& text, const QString& caption, QObject* owner)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    case Kind::Warning:
        icon = QMessageBox::Warning;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    default:
        break;
    }
    QMessageBox box(icon, captionOr(caption), displayText(text), QMessageBox::Ok, ownerWidget(owner));
    box.exec();
}

Dialogs::Answer QtDialogs::ask(const QString& text, Buttons buttons, const QString& caption, QObject* owner)
{
    if (buttons == Buttons::RetryCancel) {
        QMessageBox box(QMessageBox::Question, captionOr(caption), displayText(text),
                        QMessageBox::Retry | QMessageBox::Cancel, ownerWidget(owner));
        box.button(QMessageBox::Retry)->setText(QStringLiteral("重试(&R)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Retry);
        return box.exec() == QMessageBox::Retry ? Answer::Yes : Answer::Cancel;
    }
    QMessageBox::StandardButtons b = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        b |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, captionOr(caption), displayText(text), b, ownerWidget(owner));
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (buttons == Buttons::YesNoCancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

QString QtDialogs::openFile(FileRequest& request, QObject* owner)
{
    return runFileDialog(request, owner, QFileDialog::AcceptOpen);
}

QString QtDialogs::saveFile(FileRequest& request, QObject* owner)
{
    return runFileDialog(request, owner, QFileDialog::AcceptSave);
}

bool QtDialogs::password(const QString& label, QString* typed, QObject* owner)
{
    TPasswordDlg dlg(ownerWidget(owner));
    dlg.Label1->setText(label);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (typed)
        *typed = dlg.Password->text();
    return true;
}
