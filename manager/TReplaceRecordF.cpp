/*
 * Asks what to do when an incoming record collides with one already stored, showing both records
 * side by side. Each of the five buttons stores its TReplaceRecordConfirmResult in HandleResult
 * and accepts the dialog. AskReplaceRecord runs the dialog modally, reports the "remember"
 * checkbox through its out parameter and returns the stored choice. Closing the window without a
 * button returns whatever HandleResult held before, since no button has set it.
 */
#include "manager/TReplaceRecordF.h"

#include "common/exchange/ImportTexts.h"
#include "common/records/TPersonInfoRecord.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Message texts break lines with "\r\n"; a label wants "\n".
QString labelText(QString text)
{
    // The parameter is taken by value, so replace changes only the copy: "a\r\nb" becomes "a\nb".
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QLabel* makeLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(labelText(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    // Plain text format shows record fields literally, even when they contain markup characters.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

TReplaceRecordF::TReplaceRecordF(const TPersonInfoRecord& existing, const TPersonInfoRecord& incoming,
                                 QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TReplaceRecordF"));
    setWindowTitle(QStringLiteral("替换记录"));
    auto* layout = new QVBoxLayout(this);
    QLabel* question = makeLabel(existing.FName + QStringLiteral("的记录已经存在，需要替换当前记录吗？"),
                                 "questionLabel", this);
    question->setAlignment(Qt::AlignHCenter);
    layout->addWidget(question);
    layout->addWidget(makeLabel(QStringLiteral("原记录：") + ImportTexts::recordDescription(existing),
                                "existingLabel", this));
    layout->addWidget(makeLabel(QStringLiteral("替换为：") + ImportTexts::recordDescription(incoming),
                                "incomingLabel", this));
    m_rememberCheck = new QCheckBox(QStringLiteral("以后遇到这种情况也这样处理"), this);
    m_rememberCheck->setObjectName(QStringLiteral("rememberCheck"));
    layout->addWidget(m_rememberCheck);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    for (QPushButton* b : {addButton(QStringLiteral("添加"), "appendButton", rcrAppendNew),
                           addButton(QStringLiteral("替换"), "replaceButton", rcrReplace),
                           addButton(QStringLiteral("忽略此记录"), "ignoreButton", rcrIngnore),
                           addButton(QStringLiteral("替换并追加描述"), "mergeButton", rcrMerge),
                           addButton(QStringLiteral("取消导入"), "cancelImportButton", rcrCancel)})
        buttons->addWidget(b);
    // Each button turns auto-default off, so the ignore button set here stays the only default:
    // Enter chooses to ignore the record, whichever button has focus.
    findChild<QPushButton*>(QStringLiteral("ignoreButton"))->setDefault(true);
    findChild<QPushButton*>(QStringLiteral("ignoreButton"))->setFocus();

    setMinimumWidth(520);
    // With SetFixedSize, the dialog takes its size hint, which is at least 520 pixels wide, so
    // long descriptions wrap instead of widening it.
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed border, sized to its texts
}

bool TReplaceRecordF::rememberChoice() const
{
    return m_rememberCheck->isChecked();
}

QPushButton* TReplaceRecordF::addButton(const QString& text, const char* name,
                                        TReplaceRecordConfirmResult result)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    // result is captured by value, so each button keeps its own choice after addButton returns.
    connect(button, &QPushButton::clicked, this, [this, result]() {
        HandleResult = result;
        accept();
    });
    return button;
}

TReplaceRecordConfirmResult AskReplaceRecord(const TPersonInfoRecord& existing,
                                             const TPersonInfoRecord& incoming, bool& remember,
                                             QWidget* parent)
{
    TReplaceRecordF dialog(existing, incoming, parent);
    dialog.exec();
    // The checkbox is read after exec returns, because the dialog is still alive here on the
    // stack.
    remember = dialog.rememberChoice();
    return dialog.HandleResult;
}
