#include "common/dialogs/QtDialogs.h"

#include "common/dialogs/TPasswordDlg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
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

// What a window manager's title bar puts beside the caption: the window icon, three buttons
// and the padding between them.
constexpr int kTitleBarFurniture = 160;

// A message box sizes itself to its text and buttons and leaves its caption little more
// than the caption's own width, so the title bar of a short message cut "Brivano" to
// "Br…". A spacer across the box's grid keeps it wide enough for the whole caption.
void makeRoomForCaption(QMessageBox& box)
{
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true); // title bars draw their caption bold, the wider case
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarFurniture;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) {
        box.setMinimumWidth(wanted);
        return;
    }
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0,
                  1, grid->columnCount());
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
    makeRoomForCaption(box);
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
    if (buttons == Buttons::YesCancel) {
        QMessageBox box(QMessageBox::Question, captionOr(caption), displayText(text),
                        QMessageBox::Yes | QMessageBox::Cancel, ownerWidget(owner));
        makeRoomForCaption(box);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setEscapeButton(box.button(QMessageBox::Cancel));
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::Cancel;
    }
    QMessageBox::StandardButtons b = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::YesNoCancel)
        b |= QMessageBox::Cancel;
    // A Yes/No box gets a Cancel button too, never shown: Escape and the window's close
    // button end the box through it, so that putting a question away is not taken for "否".
    b |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, captionOr(caption), displayText(text), b, ownerWidget(owner));
    makeRoomForCaption(box);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    QAbstractButton* cancel = box.button(QMessageBox::Cancel);
    cancel->setText(QStringLiteral("取消"));
    box.setEscapeButton(cancel);
    if (buttons == Buttons::YesNo)
        cancel->hide();
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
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
    dlg.promptLabel->setText(label);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (typed)
        *typed = dlg.Password->text();
    return true;
}
