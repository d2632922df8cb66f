#pragma once

class QWidget;
class RecordForm;

// "增添积分" of the detail panel: asks for the points in the points dialog, adds them to the
// panel's total and appends the dated history line to the panel's note. Both are edits of
// the panel, as if typed: the record enters edit state and nothing is stored until saved.
// A total box that holds no integer, or a sum beyond 32 bits, is reported and nothing
// changes. The total box may be read-only; the command changes it all the same.
class AddPointsCommand
{
public:
    explicit AddPointsCommand(RecordForm& panel) : m_panel(panel) {}

    // True when points were added; false on cancel or a reported fault.
    bool run(QWidget* parent);

private:
    RecordForm& m_panel;
};
