#include <QApplication>

#include "app.h"
#include "form1.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Init_Application(QString::fromLocal8Bit(argv[0]));
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
