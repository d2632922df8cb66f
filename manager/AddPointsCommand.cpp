/*
 * Runs the add-points command. The points dialog supplies the amount, and PointsAddition::add
 * combines it with the panel's total text, its note and the current time. The panel's boxes get
 * the new total and note only when add reports no error.
 */
#include "manager/AddPointsCommand.h"

#include "common/dialogs/Dialogs.h"
#include "manager/PointsAddition.h"
#include "manager/RecordForm.h"
#include "manager/RecordTexts.h"
#include "manager/Tinput_accountvalue_Form.h"
#include "platform/Clock.h"

#include <QLineEdit>
#include <QPlainTextEdit>

bool AddPointsCommand::run(QWidget* parent)
{
    int points = 0;
    {
        Tinput_accountvalue_Form dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        points = dialog.points();
    }
    const PointsAddition::Result sum =
        PointsAddition::add(m_panel.pointsEdit()->text(), points,
                            RecordTexts::memoToNote(m_panel.noteEdit()->toPlainText()), Clock::now());
    if (!sum.error.isEmpty()) {
        Dialogs::instance().message(Dialogs::Kind::Plain, sum.error, QString(), parent);
        return false;
    }
    m_panel.pointsEdit()->setText(sum.total);
    m_panel.noteEdit()->setPlainText(RecordTexts::noteToMemo(sum.note));
    return true;
}
