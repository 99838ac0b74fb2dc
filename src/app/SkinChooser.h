#pragma once

#include "app/Skins.h"

#include <QDialog>

struct AppContext;
class QListWidget;
class QPushButton;

// A miniature window drawn in a skin's colours, so the operator sees a skin before applying it.
class SkinSwatch : public QWidget
{
    Q_OBJECT
public:
    explicit SkinSwatch(QWidget* parent = nullptr);
    void showSkin(int skinId);
    int shownSkin() const { return m_look.id; }
    QSize sizeHint() const override { return {260, 190}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SkinLook m_look;
};

// The skin chooser: lists the 53 skins, previews one on the whole program and saves the choice in Sys.ini.
class SkinChooser : public QDialog
{
    Q_OBJECT
public:
    explicit SkinChooser(AppContext& ctx, QWidget* parent = nullptr);

private:
    void preview();
    void save();

    AppContext& m_ctx;
    QListWidget* m_list;
    SkinSwatch* m_swatch;
    QPushButton* m_previewButton;
    QPushButton* m_saveButton;
    QPushButton* m_backButton;
};
