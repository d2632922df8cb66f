#pragma once

// The user's answer to a conflict during an import, in the order the dialog's callers
// rely on.
enum TReplaceRecordConfirmResult
{
    rcrAppendNew, // add the file's person as another record
    rcrReplace,   // overwrite the stored record
    rcrCancel,    // stop the import; what was stored stays
    rcrIngnore,   // skip this person
    rcrMerge      // overwrite, the note becoming the stored note followed by the file's
};
