// The floor of the start-to-page benchmark: a Qt Widgets program that shows one window and
// marks the moment it was first shown by creating the file named by its argument.

#include <QApplication>
#include <QFile>
#include <QWidget>

namespace {

class MarkingWindow : public QWidget
{
public:
    explicit MarkingWindow(QString marker) : m_marker(std::move(marker)) {}

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        QFile file(m_marker);
        if (file.open(QIODevice::WriteOnly))
            file.write("shown");
    }

private:
    QString m_marker;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    MarkingWindow window(QString::fromLocal8Bit(argv[1]));
    window.resize(405, 466);
    window.show();
    return QApplication::exec();
}
