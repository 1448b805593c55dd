// What the window tests share: waiting for the event loop, and answering
// message boxes as an operator would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "app/qt_text.h"

namespace harbor::test {

// Runs the event loop until pred holds or ms have passed.
template <class Pred> bool WaitFor(Pred pred, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (pred()) return true;
        QTest::qWait(10);
    }
    return pred();
}

// While it lives, every message box that comes up is answered with
// `choice` (or OK when the box has no such button), and its text kept.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton choice) {
        QObject::connect(&timer_, &QTimer::timeout, [this, choice] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                    said.push_back(FromQt(box->text()));
                    box->button(box->button(choice) ? choice : QMessageBox::Ok)->click();
                }
        });
        timer_.start(20);
    }
    std::vector<std::string> said;

private:
    QTimer timer_;
};

}  // namespace harbor::test
