#include "packbox.h"

#include "artwork.h"
#include "controls.h"
#include "edit/projectdocument.h"
#include "widgets.h"

#include <QLabel>
#include <QPushButton>

using namespace mainwindow;

PackBox::PackBox(QWidget* parent) : QGroupBox(tr("Active Texture Pack"), parent) {
    setObjectName(QStringLiteral("grpTexturePackName"));
    auto* packAnchors = new Anchors(this, QSize(636, 128));
    const int gy = captionHeight;
    lblGfxFile_ = makeLabel(this, "lblGfxFile", QStringLiteral("Graphic File"));
    lblDefFile_ = makeLabel(this, "lblDefFile", QStringLiteral("Definition File"));
    lblTxtSize_ = makeLabel(this, "lblTxtSize", QStringLiteral("Texture Size"));
    lblSpritesDef_ = makeLabel(this, "lblSpritesDef", QStringLiteral("Sprites Defined"));
    // The caption labels are right-aligned against the value column, as
    // their design positions show.
    for (auto [label, top] :
         {std::pair{lblGfxFile_, 6}, {lblDefFile_, 32}, {lblTxtSize_, 54}, {lblSpritesDef_, 78}}) {
        label->move(116 - label->width(), top + gy);
    }
    const QPalette::ColorRole role = QPalette::WindowText;
    lblPNGFileName_ = makeLabel(this, "lblPNGFileName", QStringLiteral("..."));
    lblTXTFileName_ = makeLabel(this, "lblTXTFileName", QStringLiteral("..."));
    lblTextureSize_ = makeLabel(this, "lblTextureSize", QStringLiteral("..."));
    lblSprites_ = makeLabel(this, "lblSprites", QStringLiteral("..."));
    for (auto [label, top] : {std::pair{lblPNGFileName_, 6},
                              {lblTXTFileName_, 29},
                              {lblTextureSize_, 54},
                              {lblSprites_, 78}}) {
        QPalette palette = label->palette();
        palette.setColor(role, QColor(0, 0, 128));
        label->setPalette(palette);
        label->setGeometry(124, top + gy, 340, 15);
    }
    btnReloadTexture_ =
        named(new QPushButton(reloadIcon(), QStringLiteral("Update Texture Pack"), this),
              "btnReloadTexture");
    btnReloadTexture_->setIconSize(QSize(32, 32));
    btnReloadTexture_->setToolTip(QStringLiteral("Reload texture pack and sprite definitions..."));
    packAnchors->add(btnReloadTexture_, QRect(468, 7 + gy - 8, 160, 42),
                     Qt::TopEdge | Qt::RightEdge);
    connect(btnReloadTexture_, &QPushButton::clicked, this, &PackBox::reloadClicked);
}

void PackBox::showPack(const ProjectDocument& document) {
    const QString none = QStringLiteral("...");
    const bool pack = document.hasPack();
    const PackLocation& location = document.packLocation();
    const QImage& texture = document.project().AnimProject.Texture;
    lblPNGFileName_->setText(pack ? location.GfxFile : none);
    lblTXTFileName_->setText(pack ? location.DefFile : none);
    lblTextureSize_->setText(
        pack ? QStringLiteral("%1x%2").arg(texture.width()).arg(texture.height()) : none);
    lblSprites_->setText(pack ? QString::number(document.project().Sprites.count()) : none);
}

void PackBox::setReloadEnabled(bool enabled) {
    btnReloadTexture_->setEnabled(enabled);
}

void PackBox::focusReload() {
    btnReloadTexture_->setFocus();
}
