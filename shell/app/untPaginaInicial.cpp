/*
 * Finds the update history page that matches the program's folder and lays out the initial page,
 * whose link opens it. The click goes to AbreSiteNovidades, which asks EnderecoNovidades for the
 * address and opens nothing when it comes back empty. Mouse entry and exit only switch the look of
 * the link, through destacaLink.
 */
#include "shell/app/untPaginaInicial.h"

#include "base/app/untConfiguracaoImplantacao.h"
#include "base/app/untLib_Funcoes.h"
#include "shell/app/untControlesPrincipal.h"
#include "shell/app/untLib_Imagens.h"
#include "shell/platform/untShell.h"

#include <QVBoxLayout>
#include <utility>

namespace {
const QSize kTamanhoInicial(468, 306);
// The link's hover colour is the message dialog's blue.
const QColor kCorLinkSobre(0x13, 0x73, 0xA9);
} // namespace

QString EnderecoNovidades(const QString& p_Pasta, const QString& p_EnderecoSiteAjuda) {
    if (p_EnderecoSiteAjuda.isEmpty())
        return QString();
    // The order is the priority: a path holding both "NORVEL" and "TABRIM" gets the first page.
    static const std::pair<const char*, const char*> kPaginas[] = {
        {"NORVEL", "/novidades/indice_novidades.htm"},
        {"TABRIM", "/tabrim/novidades/indice_novidades.htm"},
        {"ZUQA", "/zuqa/novidades/indice_novidades.htm"},
    };
    // Only the path is upper-cased, so the keys in the table must be in capitals to match.
    const QString pasta = p_Pasta.toUpper();
    for (const auto& [linhaProduto, pagina] : kPaginas)
        if (pasta.contains(QLatin1String(linhaProduto)))
            return p_EnderecoSiteAjuda + QLatin1String(pagina);
    return QString();
}

void AbreSiteNovidades() {
    const QString endereco =
        EnderecoNovidades(PastaAplicacao(), TConfiguracaoImplantacao::Atual().EnderecoSiteAjuda);
    if (!endereco.isEmpty())
        AbreNoShell(endereco);
}

TPaginaInicial::TPaginaInicial(QWidget* p_Pai) : QWidget(p_Pai) {
    auto* imagem = new TImagemSvg(QStringLiteral("inicial.svg"), kTamanhoInicial);
    imagem->setObjectName(QStringLiteral("ImgInicial"));
    FLblSiteNovidades = new TRotuloClicavel(
        QStringLiteral("Clique aqui para acessar nosso site com o histórico de atualizações"));
    FLblSiteNovidades->setObjectName(QStringLiteral("LblSiteNovidades"));
    // Sets the resting look before the mouse first enters; it needs the label already created.
    destacaLink(false);
    connect(FLblSiteNovidades, &TRotuloClicavel::Clique, this, AbreSiteNovidades);
    connect(FLblSiteNovidades, &TRotuloClicavel::Entrou, this, [this] { destacaLink(true); });
    connect(FLblSiteNovidades, &TRotuloClicavel::Saiu, this, [this] { destacaLink(false); });

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    // This stretch and the equal one at the end centre the picture and the link vertically.
    coluna->addStretch(1);
    coluna->addWidget(imagem, 0, Qt::AlignHCenter);
    coluna->addSpacing(14);
    coluna->addWidget(FLblSiteNovidades, 0, Qt::AlignHCenter);
    coluna->addStretch(1);
}

void TPaginaInicial::destacaLink(bool p_Destacado) {
    // Palette and font are copied, changed and set back, so their other properties stay as they
    // were.
    QPalette cores = FLblSiteNovidades->palette();
    cores.setColor(QPalette::WindowText, p_Destacado ? kCorLinkSobre : QColor(Qt::black));
    FLblSiteNovidades->setPalette(cores);
    QFont fonte = FLblSiteNovidades->font();
    fonte.setUnderline(p_Destacado);
    FLblSiteNovidades->setFont(fonte);
    if (p_Destacado)
        FLblSiteNovidades->setCursor(Qt::PointingHandCursor);
    else
        FLblSiteNovidades->unsetCursor();
}
