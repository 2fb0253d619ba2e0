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

QPixmap ImagemRecurso(const QString& p_Nome, const QSize& p_Tamanho) {
    [[maybe_unused]] static const bool registrados = registraRecursos();
    QSvgRenderer desenho(QStringLiteral(":/mirax/") + p_Nome);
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
