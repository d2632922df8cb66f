#pragma once

// Qt's own texts (standard buttons, the file dialog) in Chinese, whatever the locale: the
// programs speak Chinese only, and an English "OK" under a Chinese message reads as a fault.
// Loads qtbase_zh_CN from Qt's translation folder into the running application; false when
// there is no application or the file is missing (Qt's English texts stay).
bool InstallQtChineseTranslation();
