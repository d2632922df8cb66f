#pragma once

#include "common/exchange/TReplaceRecordConfirmResult.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
struct TPersonInfoRecord;

// The import's question for a person who is already stored with other details: add,
// replace, skip ("忽略此记录", the default), replace and append the note, or stop.
// Closing it by its frame or with Escape skips the person.
class TReplaceRecordF : public QDialog
{
    Q_OBJECT

public:
    TReplaceRecordF(const TPersonInfoRecord& existing, const TPersonInfoRecord& incoming,
                    QWidget* parent = nullptr);

    // The outcome; skipping until a button says otherwise.
    TReplaceRecordConfirmResult HandleResult = rcrIngnore;
    bool rememberChoice() const;

private:
    QPushButton* addButton(const QString& text, const char* name, TReplaceRecordConfirmResult result);

    QCheckBox* m_rememberCheck = nullptr;
};

// Shows the dialog modally; remember receives the state of its check box.
TReplaceRecordConfirmResult AskReplaceRecord(const TPersonInfoRecord& existing,
                                             const TPersonInfoRecord& incoming, bool& remember,
                                             QWidget* parent = nullptr);
