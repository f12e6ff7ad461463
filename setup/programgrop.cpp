#include "programgrop.h"

#include "finger.h"
#include "mainwindow.h"
#include "margin_adjustment.h"
#include "paths.h"
#include "tool_window.h"
#include "ui_programgrop.h"

#include <QProcess>

ProgramGrop::ProgramGrop(QWidget *parent) : QDialog(parent), ui(new Ui::ProgramGrop)
{
    ui->setupUi(this);
}

ProgramGrop::~ProgramGrop() { delete ui; }

void ProgramGrop::on_pushButton_clicked()
{
    setupui::runToolDialog(new Finger);
}

void ProgramGrop::on_pushButton_3_clicked()
{
    setupui::runToolDialog(new MarginAdjustment);
}

void ProgramGrop::on_pushButton_4_clicked()
{
    // Watermark designer: setupui::showToolWindow(new waterMark).
}

void ProgramGrop::on_pushButton_5_clicked()
{
    setupui::showToolWindow(new MainWindow);
}

void ProgramGrop::on_pushButton_6_clicked()
{
    // The viewer's path and its one argument are passed as program and
    // argument list rather than as one line to be split, so that a base
    // directory with a blank in its path still works.  The launcher waits
    // for the viewer; its exit code and a failure to start it are ignored.
    const QString bin = QString::fromStdString(morv::binDir());
    QProcess::execute(bin + QStringLiteral("pdfReader"), {bin + QStringLiteral("help_double.pdf")});
}
