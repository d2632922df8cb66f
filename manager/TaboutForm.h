#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: product and version, the maker lines and a link to the product page.
class TaboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TaboutForm(QWidget* parent = nullptr);

    // "Brivano V1.0.0": the version the program was built as.
    static QString VersionLine();
    static QString ProductPageAddress();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    QLabel* m_versionLabel = nullptr;
    QLabel* m_productLinkLabel = nullptr;
    QPushButton* m_okButton = nullptr;
};
