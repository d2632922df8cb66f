/*
 * Builds the manager over a throwaway database and reads back what it stored. The constructor
 * writes the template file with the rows into the temporary folder, and open() then creates the
 * data module and the main window over it. stored() and count() read the file through a connection
 * of their own, while rowNamed() and currentName() go through the window's grid model.
 */
#include "ManagerDesk.h"

#include "ManagerControls.h"
#include "manager/RecordColumns.h"
#include "manager/RecordGridModel.h"

#include <QTableView>

ManagerDesk::ManagerDesk(const QList<PersonRow>& rows)
{
    settings.DBFileName = dir.path() + QStringLiteral("/Brivnote.Dat");
    settings.auto_check_update = false; // tests never reach the maker's server
    WriteDatabaseWith(settings.DBFileName, rows);
}

ManagerDesk::~ManagerDesk()
{
    // The window is built over *dm, so it is destroyed before the data module.
    window.reset();
    dm.reset();
}

bool ManagerDesk::open()
{
    dm = std::make_unique<TDM1>(settings);
    const bool opened = dm->LoadDB(QString(), QString());
    window = std::make_unique<TMainF>(*dm);
    return opened;
}

QString ManagerDesk::stored(const QString& name, const QString& column) const
{
    TADOConnection c;
    c.Open(settings.DBFileName, QString());
    return c
        .ScalarQuery(QStringLiteral("select ") + column + QStringLiteral(" from BirthDay where FName=?"),
                     {{QString(), name}})
        .toString();
}

int ManagerDesk::count() const
{
    TADOConnection c;
    c.Open(settings.DBFileName, QString());
    return c.ScalarQuery(QStringLiteral("select count(*) from BirthDay")).toInt();
}

int ManagerDesk::rowNamed(const QString& name) const
{
    for (int r = 0; r < window->gridModel()->rowCount(); ++r) {
        if (window->gridModel()->cellText(r, ColName) == name)
            return r;
    }
    return -1;
}

QString ManagerDesk::currentName() const
{
    return window->gridModel()->cellText(recordGrid(*window)->currentIndex().row(), ColName);
}
