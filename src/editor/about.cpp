#include "about.h"

#include "artwork.h"
#include "promptservice.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setFixedSize(481, 197);
    // initialize
    setWindowTitle(QStringLiteral("- Brevo Framelo Studio v1.1  - "));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(9, 8, 128, 128);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    auto* logo = new QLabel(panel);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(logoPixmap(126));
    logo->setScaledContents(true);
    panelLayout->addWidget(logo);

    lblTitle = new QLabel(QStringLiteral("Brevo Framelo Studio v1.1\n"
                                         "Sprite animations for Brevo games"),
                          this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(147, 8, 320, 35);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = lblTitle->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    lblTitle->setFont(titleFont);
    QPalette palette = lblTitle->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 64, 128));
    lblTitle->setPalette(palette);

    Label1 = new QLabel(QStringLiteral("This software it's free, but if you use please make\n"
                                       "a donation! Support free software !!!\n"
                                       "\n"
                                       "Thanks,\n"
                                       "The Brevo Framelo team"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The platform's fonts run wider than the box was drawn for: a smaller
    // face, and the label as wide as its longest line needs.
    QFont textFont = Label1->font();
    textFont.setPixelSize(11);
    Label1->setFont(textFont);
    Label1->setGeometry(152, 48, std::max(258, Label1->sizeHint().width()), 106);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btnOk = new QPushButton(QStringLiteral("Ok!"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setGeometry(392, 160, 75, 25);
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::execAbout(PromptService& prompts) {
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    prompts.execModal(*this);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    // The box closes only through "Ok!" (Enter presses it).
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
