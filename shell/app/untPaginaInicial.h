#pragma once

#include <QWidget>

class TRotuloClicavel;

// The page of the maker's site with the history of updates of the product line the folder
// belongs to (its path upper-cased holds "NORVEL", else "TABRIM", else "ZUQA"); empty for any
// other folder and while the help site is not set.
QString EnderecoNovidades(const QString& p_Pasta, const QString& p_EnderecoSiteAjuda);
// Opens that page in the desktop's browser, when there is one.
void AbreSiteNovidades();

// Content of the page "Inicial" (TbShtInicial): the suite's picture and the link to the history
// of updates, underlined while the mouse is over it.
class TPaginaInicial : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaInicial(QWidget* p_Pai = nullptr);

private:
    void destacaLink(bool p_Destacado);

    TRotuloClicavel* FLblSiteNovidades;
};
