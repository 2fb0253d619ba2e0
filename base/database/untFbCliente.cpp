#include "base/database/untFbCliente.h"

#include "base/platform/Windows1252.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>

using namespace Firebird;

namespace fb {
namespace {

IMaster* master() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

// Kept for the life of the process: the client library tears its plugins down at exit itself.
IProvider* provedor() {
    static IProvider* p = master()->getDispatcher();
    return p;
}

IUtil* util() {
    return master()->getUtilInterface();
}

// A status object for one call sequence, disposed with its scope.
class Status {
public:
    Status() : FStatus(master()->getStatus()), FWrapper(FStatus.get()) {}
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ThrowStatusWrapper* operator->() { return &FWrapper; }
    ThrowStatusWrapper* get() { return &FWrapper; }

private:
    Interface<IStatus> FStatus;
    ThrowStatusWrapper FWrapper;
};

ErroBanco erroDe(const FbException& e) {
    char texto[2048];
    util()->formatStatus(texto, sizeof texto, e.getStatus());
    const intptr_t* erros = e.getStatus()->getErrors();
    const long codigo = (erros[0] == isc_arg_gds) ? static_cast<long>(erros[1]) : 0;
    return ErroBanco(QString::fromUtf8(texto).trimmed(), codigo);
}

// Runs a client library call, turning its exception into ours.
template <typename F> auto chama(F&& f) {
    try {
        return f();
    } catch (const FbException& e) {
        throw erroDe(e);
    }
}

// Ends an interface through a call that frees it when it succeeds (detach, rollback, close).
// Ended either way: when the call fails, the interface is released here.
template <typename T, typename F> void encerra(Interface<T>& p_Interface, F&& p_Chamada) {
    if (!p_Interface)
        return;
    Interface<T> interface = std::move(p_Interface);
    Status st;
    chama([&] { p_Chamada(interface.get(), st.get()); });
    interface.esquece();
}

class Construtor {
public:
    explicit Construtor(unsigned tipo)
        : FXpb(chama([&] { return util()->getXpbBuilder(FStatus.get(), tipo, nullptr, 0); })) {}
    Construtor(const Construtor&) = delete;
    Construtor& operator=(const Construtor&) = delete;
    void tag(unsigned char t) {
        chama([&] { FXpb->insertTag(FStatus.get(), t); });
    }
    void texto(unsigned char t, const QByteArray& v) {
        chama([&] { FXpb->insertString(FStatus.get(), t, v.constData()); });
    }
    void numero(unsigned char t, int v) {
        chama([&] { FXpb->insertInt(FStatus.get(), t, v); });
    }
    unsigned tamanho() {
        return chama([&] { return FXpb->getBufferLength(FStatus.get()); });
    }
    const unsigned char* buffer() {
        return chama([&] { return FXpb->getBuffer(FStatus.get()); });
    }

private:
    Status FStatus;
    Interface<IXpbBuilder> FXpb;
};

enum class Abertura { Existente, Nova };

Interface<IAttachment> anexa(const ParametrosConexao& p, Abertura abertura) {
    Construtor dpb(IXpbBuilder::DPB);
    dpb.texto(isc_dpb_user_name, p.usuario.toUtf8());
    dpb.texto(isc_dpb_password, p.senha.toUtf8());
    if (!p.charset.isEmpty())
        dpb.texto(isc_dpb_lc_ctype, p.charset.toLatin1());
    dpb.numero(isc_dpb_sql_dialect, p.dialeto);
    if (abertura == Abertura::Nova) {
        dpb.numero(isc_dpb_page_size, 8192);
        if (!p.charset.isEmpty())
            dpb.texto(isc_dpb_set_db_charset, p.charset.toLatin1());
    }
    Status st;
    const QByteArray banco = p.banco.toUtf8();
    return Interface<IAttachment>(chama([&] {
        if (abertura == Abertura::Nova)
            return provedor()->createDatabase(st.get(), banco.constData(), dpb.tamanho(),
                                              dpb.buffer());
        return provedor()->attachDatabase(st.get(), banco.constData(), dpb.tamanho(), dpb.buffer());
    }));
}

SeamCriaBanco::Gancho& ganchoCriaBanco() {
    static SeamCriaBanco::Gancho gancho;
    return gancho;
}

enum class Codigo { Latin1, Windows1252, Utf8 };

Codigo codigoDe(const QString& charset) {
    const QString c = charset.toUpper();
    if (c == QLatin1String("UTF8") || c == QLatin1String("UNICODE_FSS"))
        return Codigo::Utf8;
    if (c == QLatin1String("WIN1252"))
        return Codigo::Windows1252;
    return Codigo::Latin1;
}

// Replaces each ":NAME" outside quotes and comments by "?", collecting the names in order.
QString trocaParametros(const QString& sql, QStringList& nomes) {
    QString saida;
    saida.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype fim = sql.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? n : fim + 1;
            saida += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype fim = sql.indexOf(u'\n', i);
            const qsizetype ate = fim < 0 ? n : fim;
            saida += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype ate = fim < 0 ? n : fim + 2;
            saida += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype fim = i + 1;
            while (fim < n && (sql[fim].isLetterOrNumber() || sql[fim] == u'_'))
                ++fim;
            nomes << sql.mid(i + 1, fim - i - 1);
            saida += u'?';
            i = fim - 1;
        } else {
            saida += c;
        }
    }
    return saida;
}

unsigned idCharset(const QString& charset) {
    switch (codigoDe(charset)) {
    case Codigo::Utf8:
        return 4;
    case Codigo::Windows1252:
        return 53;
    case Codigo::Latin1:
        break;
    }
    return charset.compare(QLatin1String("ISO8859_1"), Qt::CaseInsensitive) == 0 ? 21 : 0;
}

template <typename T> void escreve(std::vector<unsigned char>& buf, unsigned offset, T valor) {
    std::memcpy(buf.data() + offset, &valor, sizeof(T));
}

template <typename T> T le(const std::vector<unsigned char>& buf, unsigned offset) {
    T valor;
    std::memcpy(&valor, buf.data() + offset, sizeof(T));
    return valor;
}

ISC_TIMESTAMP paraTimestamp(const QDateTime& dh) {
    const QDate d = dh.date();
    const QTime t = dh.time();
    ISC_TIMESTAMP ts;
    ts.timestamp_date = util()->encodeDate(d.year(), d.month(), d.day());
    ts.timestamp_time = util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    return ts;
}

QDate deData(ISC_DATE data) {
    unsigned a, m, d;
    util()->decodeDate(data, &a, &m, &d);
    return QDate(static_cast<int>(a), static_cast<int>(m), static_cast<int>(d));
}

QTime deHora(ISC_TIME hora) {
    unsigned h, m, s, f;
    util()->decodeTime(hora, &h, &m, &s, &f);
    return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                 static_cast<int>(f / 10));
}

// Segments as the client library moves them; a BLOB of any size passes through this buffer.
constexpr unsigned kSegmentoBlob = 32768;

bool ehFonteBlob(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<FonteBlob>();
}

// Bytes held in memory are written through the same segmented path as a streamed source.
FonteBlob fonteDoValor(const QVariant& v) {
    if (ehFonteBlob(v))
        return v.value<FonteBlob>();
    auto dados = std::make_shared<const QByteArray>(v.toByteArray());
    auto posicao = std::make_shared<qsizetype>(0);
    return {[dados, posicao](char* p_Buffer, qint64 p_Maximo) -> qint64 {
        const qint64 parte = std::min<qint64>(p_Maximo, dados->size() - *posicao);
        std::memcpy(p_Buffer, dados->constData() + *posicao, static_cast<std::size_t>(parte));
        *posicao += parte;
        return parte;
    }};
}

ISC_QUAD gravaBlob(IAttachment* p_Anexo, ITransaction* p_Transacao, const FonteBlob& p_Fonte,
                   ThrowStatusWrapper* p_Status) {
    ISC_QUAD id{};
    Interface<IBlob> blob(p_Anexo->createBlob(p_Status, p_Transacao, &id, 0, nullptr));
    std::vector<char> parte(kSegmentoBlob);
    for (;;) {
        const qint64 lidos = p_Fonte.le(parte.data(), kSegmentoBlob);
        if (lidos <= 0)
            break;
        blob->putSegment(p_Status, static_cast<unsigned>(lidos), parte.data());
    }
    encerra(blob, [](IBlob* b, ThrowStatusWrapper* s) { b->close(s); });
    return id;
}

void leBlobPorId(IAttachment* p_Anexo, ITransaction* p_Transacao, ISC_QUAD p_Id,
                 const DestinoBlob& p_Destino, ThrowStatusWrapper* p_Status) {
    Interface<IBlob> blob(p_Anexo->openBlob(p_Status, p_Transacao, &p_Id, 0, nullptr));
    std::vector<char> parte(kSegmentoBlob);
    unsigned lidos = 0;
    for (;;) {
        const int r = blob->getSegment(p_Status, kSegmentoBlob, parte.data(), &lidos);
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        p_Destino(parte.data(), lidos);
    }
    encerra(blob, [](IBlob* b, ThrowStatusWrapper* s) { b->close(s); });
}

double escala(qint64 valor, int escalaSql) {
    double r = static_cast<double>(valor);
    for (int i = 0; i < -escalaSql; ++i)
        r /= 10.0;
    return r;
}
} // namespace

ErroBanco::ErroBanco(const QString& p_Mensagem, long p_Codigo)
    : std::runtime_error(p_Mensagem.toStdString()), FCodigo(p_Codigo) {}

// ---------------------------------------------------------------------------------------------

Anexo::Anexo(const ParametrosConexao& p_Parametros)
    : Anexo(p_Parametros, anexa(p_Parametros, Abertura::Existente)) {}

Anexo::Anexo(const ParametrosConexao& p_Parametros, Interface<IAttachment> p_Anexo)
    : FAnexo(std::move(p_Anexo)), FCharset(p_Parametros.charset), FDialeto(p_Parametros.dialeto) {}

Anexo::~Anexo() {
    try {
        fecha();
    } catch (const ErroBanco&) {
        // A detach that fails (server gone) leaves nothing to free but the handle.
    }
}

void Anexo::criaBanco(const ParametrosConexao& p_Parametros) {
    Anexo novo(p_Parametros, anexa(p_Parametros, Abertura::Nova));
    if (ganchoCriaBanco())
        ganchoCriaBanco()(novo);
    novo.fecha();
}

void Anexo::fecha() {
    encerra(FAnexo, [](IAttachment* a, ThrowStatusWrapper* st) { a->detach(st); });
}

// A drop the server refuses leaves the attachment open, to be detached.
void Anexo::removeBanco() {
    if (!FAnexo)
        return;
    Status st;
    chama([&] { FAnexo->dropDatabase(st.get()); });
    FAnexo.esquece();
}

QByteArray Anexo::codifica(const QString& p_Texto) const {
    switch (codigoDe(FCharset)) {
    case Codigo::Utf8:
        return p_Texto.toUtf8();
    case Codigo::Windows1252:
        return Windows1252::codifica(p_Texto);
    case Codigo::Latin1:
        break;
    }
    return p_Texto.toLatin1();
}

QString Anexo::decodifica(const QByteArray& p_Bytes) const {
    switch (codigoDe(FCharset)) {
    case Codigo::Utf8:
        return QString::fromUtf8(p_Bytes);
    case Codigo::Windows1252:
        return Windows1252::decodifica(p_Bytes);
    case Codigo::Latin1:
        break;
    }
    return QString::fromLatin1(p_Bytes);
}

void Anexo::executaDireto(Transacao& p_Transacao, const QString& p_SQL) {
    Status st;
    const QByteArray sql = codifica(p_SQL);
    p_Transacao.assume(chama([&] {
        return FAnexo->execute(st.get(), p_Transacao.interface(), static_cast<unsigned>(sql.size()),
                               sql.constData(), static_cast<unsigned>(FDialeto), nullptr, nullptr,
                               nullptr, nullptr);
    }));
}

// ---------------------------------------------------------------------------------------------

Transacao::Transacao(Anexo& p_Anexo, const OpcoesTransacao& p_Opcoes) {
    Construtor tpb(IXpbBuilder::TPB);
    tpb.tag(isc_tpb_write);
    if (p_Opcoes.leituraConfirmada) {
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
    } else {
        tpb.tag(isc_tpb_concurrency);
    }
    tpb.tag(p_Opcoes.esperaBloqueios ? isc_tpb_wait : isc_tpb_nowait);
    Status st;
    FTransacao.reset(chama([&] {
        return p_Anexo.interface()->startTransaction(st.get(), tpb.tamanho(), tpb.buffer());
    }));
}

Transacao::~Transacao() {
    try {
        rollback();
    } catch (const ErroBanco&) {
        // Nothing more to undo once the server refuses the rollback.
    }
}

// A commit the server refuses leaves the transaction active, to be rolled back.
void Transacao::commit() {
    if (!FTransacao)
        return;
    Status st;
    chama([&] { FTransacao->commit(st.get()); });
    FTransacao.esquece();
}

void Transacao::rollback() {
    encerra(FTransacao, [](ITransaction* t, ThrowStatusWrapper* st) { t->rollback(st); });
}

void Transacao::assume(ITransaction* p_Transacao) {
    if (p_Transacao == FTransacao.get())
        return;
    FTransacao.esquece(); // the library released the transaction the statement ended
    FTransacao.reset(p_Transacao);
}

// ---------------------------------------------------------------------------------------------

Comando::Comando(Anexo& p_Anexo, Transacao& p_Transacao, const QString& p_SQL)
    : FAnexo(p_Anexo), FTransacao(p_Transacao) {
    const QByteArray sql = FAnexo.codifica(trocaParametros(p_SQL, FNomesParametros));
    FValores.resize(static_cast<std::size_t>(FNomesParametros.size()));
    Status st;
    // Should a step fail, the members already holding interfaces release them.
    chama([&] {
        FComando.reset(FAnexo.interface()->prepare(
            st.get(), FTransacao.interface(), static_cast<unsigned>(sql.size()), sql.constData(),
            static_cast<unsigned>(FAnexo.dialeto()), IStatement::PREPARE_PREFETCH_METADATA));
        FMetaEntrada.reset(FComando->getInputMetadata(st.get()));
        FMetaSaida.reset(FComando->getOutputMetadata(st.get()));
        FBufferSaida.assign(FMetaSaida->getMessageLength(st.get()), 0);
        const unsigned colunas = FMetaSaida->getCount(st.get());
        for (unsigned i = 0; i < colunas; ++i)
            FNomesCampos << FAnexo.decodifica(QByteArray(FMetaSaida->getAlias(st.get(), i)));
    });
}

Comando::~Comando() {
    try {
        fecha();
    } catch (const ErroBanco&) {
        // The cursor is released all the same.
    }
}

void Comando::defineParametro(const QString& p_Nome, const QVariant& p_Valor) {
    bool achou = false;
    for (qsizetype i = 0; i < FNomesParametros.size(); ++i)
        if (FNomesParametros[i].compare(p_Nome, Qt::CaseInsensitive) == 0) {
            FValores[static_cast<std::size_t>(i)] = p_Valor;
            achou = true;
        }
    if (!achou)
        throw ErroBanco(QStringLiteral("Parâmetro %1 não encontrado.").arg(p_Nome));
}

// The parameters' message is described by the values themselves; the server converts.
void Comando::preparaEntrada(std::vector<unsigned char>& p_Buffer) {
    Status st;
    const unsigned n = chama([&] { return FMetaEntrada->getCount(st.get()); });
    if (n == 0)
        return;
    std::vector<QByteArray> textos(n);
    Interface<IMetadataBuilder> construtor(
        chama([&] { return FMetaEntrada->getBuilder(st.get()); }));
    chama([&] {
        for (unsigned i = 0; i < n; ++i) {
            const QVariant& v = FValores[i];
            // Types carry the nullable flag in their lowest bit.
            const int tipoOriginal = static_cast<int>(FMetaEntrada->getType(st.get(), i));
            if (v.isNull()) {
                construtor->setType(st.get(), i, static_cast<unsigned>(tipoOriginal | 1));
                continue;
            }
            // The builder keeps the length the statement described, so every fixed-size
            // type states its own.
            const auto fixo = [&](unsigned tipo, std::size_t tamanho) {
                construtor->setType(st.get(), i, tipo + 1);
                construtor->setLength(st.get(), i, static_cast<unsigned>(tamanho));
                construtor->setScale(st.get(), i, 0);
            };
            if (ehFonteBlob(v)) {
                fixo(SQL_BLOB, sizeof(ISC_QUAD));
                construtor->setSubType(st.get(), i, 0);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::QByteArray:
                fixo(SQL_BLOB, sizeof(ISC_QUAD));
                construtor->setSubType(st.get(), i, 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
                fixo(SQL_INT64, sizeof(qint64));
                break;
            case QMetaType::Bool:
                if ((tipoOriginal & ~1) == SQL_BOOLEAN)
                    fixo(SQL_BOOLEAN, sizeof(unsigned char));
                else
                    fixo(SQL_INT64, sizeof(qint64));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                fixo(SQL_DOUBLE, sizeof(double));
                break;
            case QMetaType::QDateTime:
                fixo(SQL_TIMESTAMP, sizeof(ISC_TIMESTAMP));
                break;
            case QMetaType::QDate:
                fixo(SQL_TYPE_DATE, sizeof(ISC_DATE));
                break;
            case QMetaType::QTime:
                fixo(SQL_TYPE_TIME, sizeof(ISC_TIME));
                break;
            default:
                textos[i] = FAnexo.codifica(v.toString());
                construtor->setType(st.get(), i, SQL_VARYING + 1);
                construtor->setLength(
                    st.get(), i, static_cast<unsigned>(std::max<qsizetype>(1, textos[i].size())));
                construtor->setCharSet(st.get(), i, idCharset(FAnexo.charset()));
                break;
            }
        }
        FMetaEntrada.reset(construtor->getMetadata(st.get()));
    });

    IMessageMetadata* const meta = FMetaEntrada.get();
    chama([&] {
        p_Buffer.assign(meta->getMessageLength(st.get()), 0);
        for (unsigned i = 0; i < n; ++i) {
            const QVariant& v = FValores[i];
            const unsigned off = meta->getOffset(st.get(), i);
            escreve<short>(p_Buffer, meta->getNullOffset(st.get(), i), v.isNull() ? -1 : 0);
            if (v.isNull())
                continue;
            switch (meta->getType(st.get(), i) & ~1u) {
            case SQL_BLOB:
                escreve(p_Buffer, off,
                        gravaBlob(FAnexo.interface(), FTransacao.interface(), fonteDoValor(v),
                                  st.get()));
                break;
            case SQL_INT64:
                escreve<qint64>(p_Buffer, off, v.toLongLong());
                break;
            case SQL_BOOLEAN:
                escreve<unsigned char>(p_Buffer, off, v.toBool() ? 1 : 0);
                break;
            case SQL_DOUBLE:
                escreve<double>(p_Buffer, off, v.toDouble());
                break;
            case SQL_TIMESTAMP:
                escreve(p_Buffer, off, paraTimestamp(v.toDateTime()));
                break;
            case SQL_TYPE_DATE:
                escreve(p_Buffer, off, paraTimestamp(v.toDate().startOfDay()).timestamp_date);
                break;
            case SQL_TYPE_TIME:
                escreve(p_Buffer, off,
                        paraTimestamp(QDateTime(QDate(2000, 1, 1), v.toTime())).timestamp_time);
                break;
            default: {
                const QByteArray& t = textos[i];
                escreve<unsigned short>(p_Buffer, off, static_cast<unsigned short>(t.size()));
                std::memcpy(p_Buffer.data() + off + sizeof(unsigned short), t.constData(),
                            static_cast<std::size_t>(t.size()));
                break;
            }
            }
        }
    });
}

void Comando::executa() {
    fecha();
    std::vector<unsigned char> entrada;
    preparaEntrada(entrada);
    Status st;
    const bool select = chama([&] {
        return FComando->getType(st.get()) == isc_info_sql_stmt_select ||
               FComando->getType(st.get()) == isc_info_sql_stmt_select_for_upd;
    });
    IMessageMetadata* metaEntrada = entrada.empty() ? nullptr : FMetaEntrada.get();
    void* bufferEntrada = entrada.empty() ? nullptr : entrada.data();
    if (select) {
        Interface<IResultSet> cursor(chama([&] {
            return FComando->openCursor(st.get(), FTransacao.interface(), metaEntrada,
                                        bufferEntrada, FMetaSaida.get(), 0);
        }));
        FTemLinha = chama(
            [&] { return cursor->fetchNext(st.get(), FBufferSaida.data()) == IStatus::RESULT_OK; });
        encerra(cursor, [](IResultSet* c, ThrowStatusWrapper* s) { c->close(s); });
        return;
    }
    FTransacao.assume(chama([&] {
        return FComando->execute(st.get(), FTransacao.interface(), metaEntrada, bufferEntrada,
                                 FMetaSaida.get(), FBufferSaida.data());
    }));
    FTemLinha = !FNomesCampos.isEmpty();
}

void Comando::abre() {
    fecha();
    std::vector<unsigned char> entrada;
    preparaEntrada(entrada);
    Status st;
    FCursor.reset(chama([&] {
        return FComando->openCursor(
            st.get(), FTransacao.interface(), entrada.empty() ? nullptr : FMetaEntrada.get(),
            entrada.empty() ? nullptr : entrada.data(), FMetaSaida.get(), 0);
    }));
}

bool Comando::proximo() {
    if (!FCursor)
        return FTemLinha = false;
    Status st;
    FTemLinha = chama(
        [&] { return FCursor->fetchNext(st.get(), FBufferSaida.data()) == IStatus::RESULT_OK; });
    return FTemLinha;
}

void Comando::fecha() {
    FTemLinha = false;
    encerra(FCursor, [](IResultSet* c, ThrowStatusWrapper* st) { c->close(st); });
}

QStringList Comando::nomesCampos() const {
    return FNomesCampos;
}

int Comando::indiceCampo(const QString& p_Nome) const {
    for (qsizetype i = 0; i < FNomesCampos.size(); ++i)
        if (FNomesCampos[i].compare(p_Nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    throw ErroBanco(QStringLiteral("Campo %1 não encontrado.").arg(p_Nome));
}

QVariant Comando::campo(const QString& p_Nome) const {
    return campo(indiceCampo(p_Nome));
}

QVariant Comando::campo(int p_Indice) const {
    if (!FTemLinha)
        throw ErroBanco(QStringLiteral("Não há registro corrente."));
    Status st;
    return chama([&]() -> QVariant {
        const auto i = static_cast<unsigned>(p_Indice);
        if (le<short>(FBufferSaida, FMetaSaida->getNullOffset(st.get(), i)) != 0)
            return QVariant();
        const unsigned off = FMetaSaida->getOffset(st.get(), i);
        const int sqlEscala = FMetaSaida->getScale(st.get(), i);
        const bool octetos = FMetaSaida->getCharSet(st.get(), i) == 1;
        switch (FMetaSaida->getType(st.get(), i)) {
        case SQL_TEXT: {
            const QByteArray bytes(reinterpret_cast<const char*>(FBufferSaida.data() + off),
                                   FMetaSaida->getLength(st.get(), i));
            return octetos ? QVariant(bytes) : QVariant(FAnexo.decodifica(bytes));
        }
        case SQL_VARYING: {
            const auto tamanho = le<unsigned short>(FBufferSaida, off);
            const QByteArray bytes(
                reinterpret_cast<const char*>(FBufferSaida.data() + off + sizeof(unsigned short)),
                tamanho);
            return octetos ? QVariant(bytes) : QVariant(FAnexo.decodifica(bytes));
        }
        case SQL_SHORT: {
            const auto v = le<short>(FBufferSaida, off);
            return sqlEscala < 0 ? QVariant(escala(v, sqlEscala)) : QVariant(int(v));
        }
        case SQL_LONG: {
            const auto v = le<int>(FBufferSaida, off);
            return sqlEscala < 0 ? QVariant(escala(v, sqlEscala)) : QVariant(v);
        }
        case SQL_INT64: {
            const auto v = le<qint64>(FBufferSaida, off);
            return sqlEscala < 0 ? QVariant(escala(v, sqlEscala)) : QVariant(v);
        }
        case SQL_FLOAT:
            return QVariant(double(le<float>(FBufferSaida, off)));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return QVariant(le<double>(FBufferSaida, off));
        case SQL_BOOLEAN:
            return QVariant(le<unsigned char>(FBufferSaida, off) != 0);
        case SQL_TIMESTAMP: {
            const auto ts = le<ISC_TIMESTAMP>(FBufferSaida, off);
            return QVariant(QDateTime(deData(ts.timestamp_date), deHora(ts.timestamp_time)));
        }
        case SQL_TYPE_DATE:
            return QVariant(deData(le<ISC_DATE>(FBufferSaida, off)));
        case SQL_TYPE_TIME:
            return QVariant(deHora(le<ISC_TIME>(FBufferSaida, off)));
        case SQL_BLOB: {
            QByteArray dados;
            leBlobPorId(
                FAnexo.interface(), FTransacao.interface(), le<ISC_QUAD>(FBufferSaida, off),
                [&](const char* p_Dados, qint64 p_Tamanho) { dados.append(p_Dados, p_Tamanho); },
                st.get());
            if (FMetaSaida->getSubType(st.get(), i) == 1)
                return QVariant(FAnexo.decodifica(dados));
            return QVariant(dados);
        }
        default:
            throw ErroBanco(QStringLiteral("Tipo de campo não suportado: %1")
                                .arg(FMetaSaida->getType(st.get(), i)));
        }
    });
}

bool Comando::campoNulo(const QString& p_Nome) const {
    if (!FTemLinha)
        throw ErroBanco(QStringLiteral("Não há registro corrente."));
    const auto i = static_cast<unsigned>(indiceCampo(p_Nome));
    Status st;
    return chama(
        [&] { return le<short>(FBufferSaida, FMetaSaida->getNullOffset(st.get(), i)) != 0; });
}

bool Comando::leBlob(const QString& p_Nome, const DestinoBlob& p_Destino) const {
    if (campoNulo(p_Nome))
        return false;
    const auto i = static_cast<unsigned>(indiceCampo(p_Nome));
    Status st;
    return chama([&] {
        if ((FMetaSaida->getType(st.get(), i) & ~1u) != SQL_BLOB)
            throw ErroBanco(QStringLiteral("O campo %1 não é um BLOB.").arg(p_Nome));
        leBlobPorId(FAnexo.interface(), FTransacao.interface(),
                    le<ISC_QUAD>(FBufferSaida, FMetaSaida->getOffset(st.get(), i)), p_Destino,
                    st.get());
        return true;
    });
}

// ---------------------------------------------------------------------------------------------

Servico::Servico(const QString& p_Host, const QString& p_Usuario, const QString& p_Senha) {
    Construtor spb(IXpbBuilder::SPB_ATTACH);
    spb.texto(isc_spb_user_name, p_Usuario.toUtf8());
    spb.texto(isc_spb_password, p_Senha.toUtf8());
    const QByteArray nome =
        (p_Host.isEmpty() ? QString() : p_Host + u':').toUtf8() + QByteArray("service_mgr");
    Status st;
    FServico.reset(chama([&] {
        return provedor()->attachServiceManager(st.get(), nome.constData(), spb.tamanho(),
                                                spb.buffer());
    }));
}

Servico::~Servico() {
    try {
        fecha();
    } catch (const ErroBanco&) {
        // The service attachment of a stopped server has nothing left to free.
    }
}

void Servico::inicia(unsigned char p_Acao, const std::vector<ItemServico>& p_Itens) {
    inicia(BlocoServico(p_Acao, p_Itens));
}

void Servico::inicia(const QByteArray& p_Bloco) {
    Status st;
    chama([&] {
        FServico->start(st.get(), static_cast<unsigned>(p_Bloco.size()),
                        reinterpret_cast<const unsigned char*>(p_Bloco.constData()));
    });
}

bool Servico::proximaLinha(QString& p_Linha) {
    const unsigned char pedido[] = {isc_info_svc_line};
    // The wire protocol carries the buffer length in 16 bits: 65536 would reach the server as 0
    // and every answer would come back truncated, ending the output before the service does.
    std::vector<unsigned char> resposta(65535);
    Status st;
    chama([&] {
        FServico->query(st.get(), 0, nullptr, sizeof pedido, pedido,
                        static_cast<unsigned>(resposta.size()), resposta.data());
    });
    p_Linha.clear();
    if (resposta[0] == isc_info_truncated)
        throw ErroBanco(QStringLiteral("Resposta truncada do gerenciador de serviços."));
    if (resposta[0] != isc_info_svc_line)
        return false;
    const unsigned tamanho = resposta[1] | (unsigned(resposta[2]) << 8);
    if (tamanho == 0)
        return false;
    p_Linha = QString::fromUtf8(reinterpret_cast<const char*>(resposta.data() + 3),
                                static_cast<qsizetype>(tamanho));
    return true;
}

void Servico::fecha() {
    encerra(FServico, [](IService* s, ThrowStatusWrapper* st) { s->detach(st); });
}

namespace SeamCriaBanco {
void instala(Gancho p_Gancho) {
    ganchoCriaBanco() = std::move(p_Gancho);
}

void remove() {
    ganchoCriaBanco() = nullptr;
}
} // namespace SeamCriaBanco

} // namespace fb
