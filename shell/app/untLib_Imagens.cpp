#include "shell/app/untLib_Imagens.h"

#include <QGuiApplication>
#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into the core library; a static library's resource object is
// linked in only when something refers to it, hence this call.
static bool registraRecursos() {
    Q_INIT_RESOURCE(mirax);
    return true;
}

static QString caminhoRecurso(const QString& p_Nome) {
    [[maybe_unused]] static const bool registrados = registraRecursos();
    return QStringLiteral(":/mirax/") + p_Nome;
}

QPixmap ImagemRecurso(const QString& p_Nome, const QSize& p_Tamanho) {
    QSvgRenderer desenho(caminhoRecurso(p_Nome));
    if (!desenho.isValid())
        return QPixmap();
    const qreal densidade = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap imagem(p_Tamanho * densidade);
    imagem.setDevicePixelRatio(densidade);
    imagem.fill(Qt::transparent);
    QPainter pintor(&imagem);
    desenho.render(&pintor, QRectF(QPointF(0, 0), QSizeF(p_Tamanho)));
    return imagem;
}

TImagemSvg::TImagemSvg(const QString& p_Nome, const QSize& p_Tamanho, QWidget* p_Pai)
    : QWidget(p_Pai), FDesenho(caminhoRecurso(p_Nome)) {
    setFixedSize(p_Tamanho);
}

void TImagemSvg::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    FDesenho.render(&pintor, QRectF(rect()));
}
