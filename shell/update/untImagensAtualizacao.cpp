/*
 * Draws the pictures of the update page with QPainter when they are asked for. Imagem turns a list
 * name and a number into a shape and a state, passo paints the header arrows and conexao the small
 * round marks, and both finish with the state's symbol from marca. Nothing is cached: each call
 * paints a new pixmap, sized by Tamanho and scaled to the screen by tela.
 */
#include "shell/update/untImagensAtualizacao.h"

#include "engines/update/untMIRAXUpdate.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace ImagensAtualizacao {
const QString kInicioFim = QStringLiteral("ImageListStatusAtualizacao_InicioFim");
const QString kIntermediario = QStringLiteral("ImageListStatusAtualizacao_Intermediario");
} // namespace ImagensAtualizacao

namespace {
// The order matters: Imagem casts the numbers 0, 1 and 2 of kIntermediario straight to these
// values.
enum class Estado { Aguardando, Andamento, Concluido };
enum class Forma { Inicio, Meio, Fim };

// The side panel's teal for what runs, a green for what is done, greys for what waits.
const QColor kCorAndamento(0x00, 0x82, 0x99);
const QColor kCorConcluido(0x3C, 0x9A, 0x5F);
const QColor kCorAguardando(0xE4, 0xEB, 0xEF);
const QColor kBordaAguardando(0xC2, 0xCF, 0xD8);
const QColor kMarcaAguardando(0x9A, 0xAB, 0xB8);
// Depth in pixels of an arrow's tip and of the notch that receives the previous one; the two must
// match for neighbouring steps to fit.
constexpr qreal kPonta = 14;

QPixmap tela(const QSize& p_Tamanho) {
    // Without an application object there is no screen to ask, so the scale is 1.
    const qreal densidade = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap imagem(p_Tamanho * densidade);
    // The pixmap holds physical pixels while painting goes on in logical ones. At a density of 2,
    // a 24 x 24 picture has 48 x 48 pixels and is still drawn with coordinates from 0 to 24.
    imagem.setDevicePixelRatio(densidade);
    imagem.fill(Qt::transparent);
    return imagem;
}

// Offsets scale with r, and y grows downwards. For r = 12 the tick goes from (-6.6, 0) down to
// (-1.8, 5.04) and up to (7.2, -5.4), measured from c.
void marcaConcluido(QPainter& p, const QPointF& c, qreal r) {
    QPen traco(Qt::white, r / 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(traco);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({c + QPointF(-r * 0.55, 0), c + QPointF(-r * 0.15, r * 0.42),
                              c + QPointF(r * 0.6, -r * 0.45)}));
}

// Three dots: work in progress.
void marcaAndamento(QPainter& p, const QPointF& c, qreal r) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(c + QPointF(i * r * 0.62, 0), r / 5.5, r / 5.5);
}

// Replaces the painter's pen and brush, so callers draw their background first.
void marca(QPainter& p, Estado e, const QPointF& c, qreal r) {
    switch (e) {
    case Estado::Concluido:
        marcaConcluido(p, c, r);
        break;
    case Estado::Andamento:
        marcaAndamento(p, c, r);
        break;
    case Estado::Aguardando:
        p.setPen(QPen(kMarcaAguardando, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.5, r * 0.5);
        break;
    }
}

// Walks the outline clockwise from the top left corner. For a first step of 84 x 48, l is 83 and
// meio 24, so the tip runs from (69, 0.5) to (83, 24) and back to (69, 47). The first step has a
// flat left side and the last a flat right side.
QPixmap passo(Forma f, Estado e, const QSize& t) {
    QPixmap imagem = tela(t);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal l = t.width() - 1;
    const qreal a = t.height() - 1;
    const qreal meio = a / 2 + 0.5;
    QPolygonF contorno;
    contorno << QPointF(0.5, 0.5);
    contorno << QPointF(f == Forma::Fim ? l : l - kPonta, 0.5);
    if (f != Forma::Fim)
        contorno << QPointF(l, meio);
    contorno << QPointF(f == Forma::Fim ? l : l - kPonta, a) << QPointF(0.5, a);
    if (f != Forma::Inicio)
        contorno << QPointF(kPonta, meio);
    const QColor fundo = e == Estado::Concluido   ? kCorConcluido
                         : e == Estado::Andamento ? kCorAndamento
                                                  : kCorAguardando;
    p.setPen(QPen(e == Estado::Aguardando ? kBordaAguardando : fundo.darker(115), 1));
    p.setBrush(fundo);
    p.drawPolygon(contorno);
    // Centres the mark on the body, leaving out notch and tip. In an 84-wide picture the first
    // step's mark is at (0 + 69) / 2 = 34.5 and the last one's at (14 + 83) / 2 = 48.5.
    const qreal inicio = f == Forma::Inicio ? 0 : kPonta;
    const qreal fim = f == Forma::Fim ? l : l - kPonta;
    marca(p, e, QPointF((inicio + fim) / 2, meio), 12);
    return imagem;
}

QPixmap conexao(Estado e) {
    QPixmap imagem = tela(QSize(24, 24));
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(e == Estado::Concluido ? kCorConcluido : kCorAndamento);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    marca(p, e, QPointF(12, 12), 8);
    return imagem;
}
} // namespace

namespace ImagensAtualizacao {
QSize Tamanho(const QString& p_Lista) {
    if (p_Lista == kInicioFim)
        return QSize(84, 48);
    if (p_Lista == kIntermediario)
        return QSize(137, 48);
    // The size of the connection pictures, and also the answer for an unknown name.
    return QSize(24, 24);
}

QPixmap Imagem(const QString& p_Lista, int p_Indice) {
    const QSize tamanho = Tamanho(p_Lista);
    if (p_Lista == TMIRAXUpdate::kImagensConexao && (p_Indice == 0 || p_Indice == 1))
        return conexao(p_Indice == 0 ? Estado::Andamento : Estado::Concluido);
    // The range is tested before the cast, since a number outside 0 to 2 has no Estado.
    if (p_Lista == kIntermediario && p_Indice >= 0 && p_Indice <= 2)
        return passo(Forma::Meio, static_cast<Estado>(p_Indice), tamanho);
    // Spelled out case by case because this list has no waiting picture for the first step, so its
    // numbers do not follow Estado.
    if (p_Lista == kInicioFim) {
        switch (p_Indice) {
        case 0:
            return passo(Forma::Inicio, Estado::Andamento, tamanho);
        case 1:
            return passo(Forma::Inicio, Estado::Concluido, tamanho);
        case 2:
            return passo(Forma::Fim, Estado::Aguardando, tamanho);
        case 3:
            return passo(Forma::Fim, Estado::Andamento, tamanho);
        case 4:
            return passo(Forma::Fim, Estado::Concluido, tamanho);
        default:
            break;
        }
    }
    return QPixmap();
}
} // namespace ImagensAtualizacao
