#pragma once

#include "ManagerTestDb.h"
#include "common/database/TDM1.h"
#include "common/dialogs/Dialogs.h"
#include "common/settings/TAppSettings.h"
#include "manager/TMainF.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// The manager as the program puts it together, for the window tests: a database made from
// the template holding the given rows, the data module over it and the main window, with
// scripted dialogs. A test changes the settings or the file first, then opens.
class ManagerDesk
{
public:
    explicit ManagerDesk(const QList<PersonRow>& rows);
    ~ManagerDesk();
    ManagerDesk(const ManagerDesk&) = delete;
    ManagerDesk& operator=(const ManagerDesk&) = delete;

    // Opens the database through the data module and builds the main window over it (also
    // when the database did not open); false when it did not.
    bool open();

    TADOQuery& query() { return dm->RecordQuery; }
    // The value of a column (or an expression over columns) of the row named `name`,
    // straight from the file.
    QString stored(const QString& name, const QString& column) const;
    // The number of rows in the file.
    int count() const;
    // The grid row showing `name`, or -1.
    int rowNamed(const QString& name) const;
    // The name in the grid's current row.
    QString currentName() const;

    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TAppSettings settings;
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<TMainF> window;
};
