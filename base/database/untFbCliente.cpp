/*
 * Wraps the Firebird client interfaces in owners for attachments, transactions, statements and
 * service managers, and converts values between Qt types and the server's message buffers. Calls
 * go through chama, which turns the library's FbException into ErroBanco. A Comando prepares its
 * text with the names replaced by "?", collects values, builds the input message from those values
 * and reads one row at a time out of a single output buffer. It works on the caller's Anexo and
 * Transacao, which must therefore outlive it. Text crosses in both directions in the attachment's
 * character set.
 */
#include "base/database/untFbCliente.h"

#include "base/platform/Windows1252.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <map>
#include <memory>
#include <type_traits>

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
    // Declared before FWrapper, which is built on its pointer: members are initialised in
    // declaration order and destroyed in reverse.
    Interface<IStatus> FStatus;
    ThrowStatusWrapper FWrapper;
};

// Must run while the failed call's Status is still alive, since the exception refers to its
// contents; chama does so by converting inside its catch block.
ErroBanco erroDe(const FbException& e) {
    char texto[2048];
    util()->formatStatus(texto, sizeof texto, e.getStatus());
    const intptr_t* erros = e.getStatus()->getErrors();
    // The error vector starts with a kind followed by its value, so erros[1] is a Firebird error
    // code only when erros[0] is isc_arg_gds. Otherwise the code is 0.
    const long codigo = (erros[0] == isc_arg_gds) ? static_cast<long>(erros[1]) : 0;
    return ErroBanco(QString::fromUtf8(texto).trimmed(), codigo);
}

// Runs a client library call, turning its exception into ours.
template <typename F> auto chama(F&& f) {
    // Only FbException is translated. An ErroBanco thrown inside the callable passes through
    // unchanged, which leCampo and leBlob rely on for their own messages.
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
    // The caller's pointer is empty from here on, so a second call returns at once: an explicit
    // fecha() followed by the destructor detaches a single time.
    Interface<T> interface = std::move(p_Interface);
    Status st;
    chama([&] { p_Chamada(interface.get(), st.get()); });
    // The successful call has already freed the object, so the pointer is dropped without a
    // release; releasing it here would free it twice. When the call throws, this line is skipped
    // and the local's destructor releases.
    interface.esquece();
}

// Builds the tagged parameter block that an attach or a transaction start takes. Entries are
// appended in call order.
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
    // The bytes belong to the builder, so it has to live until the call that receives them has
    // returned.
    const unsigned char* buffer() {
        return chama([&] { return FXpb->getBuffer(FStatus.get()); });
    }

private:
    // Declared before FXpb because creating the builder already needs a status to report into.
    Status FStatus;
    Interface<IXpbBuilder> FXpb;
};

enum class Abertura { Existente, Nova };

// Attaches to an existing database or creates a new one; both return an attachment the caller
// owns. The two paths share the login entries and differ in the extra ones a creation needs.
Interface<IAttachment> anexa(const ParametrosConexao& p, Abertura abertura) {
    Construtor dpb(IXpbBuilder::DPB);
    dpb.texto(isc_dpb_user_name, p.usuario.toUtf8());
    dpb.texto(isc_dpb_password, p.senha.toUtf8());
    // Without a name no character set is requested from the server, and codigoDe then treats the
    // attachment's text as Latin-1.
    if (!p.charset.isEmpty())
        dpb.texto(isc_dpb_lc_ctype, p.charset.toLatin1());
    dpb.numero(isc_dpb_sql_dialect, p.dialeto);
    // Page size and default character set are properties of the database file, so they are sent
    // only when it is being created.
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

// A function-local static, so the hook exists on first use whatever the initialisation order of
// other globals.
SeamCriaBanco::Gancho& ganchoCriaBanco() {
    static SeamCriaBanco::Gancho gancho;
    return gancho;
}

enum class Codigo { Latin1, Windows1252, Utf8 };

// Decides how text is turned into bytes. Case does not matter, and a name not listed here,
// including ISO8859_1 and the empty one, falls to Latin-1.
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
    // "A = :ID AND B = ':X'" becomes "A = ? AND B = ':X'" with the single name ID. A repeated name
    // is collected each time, so ":A + :A" gives two "?" and two entries, keeping position i of
    // the list in step with the server's parameter i.
    QString saida;
    saida.reserve(sql.size());
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote needs no case of its own: 'a''b' is copied as two adjacent literals,
            // 'a' and 'b', which leaves the text unchanged. An unclosed quote takes the rest of
            // the statement.
            const qsizetype fim = sql.indexOf(c, i + 1);
            const qsizetype ate = fim < 0 ? n : fim + 1;
            saida += sql.mid(i, ate - i);
            // One short of the end, because the loop's ++i steps onto the next character to
            // examine. The other branches do the same.
            i = ate - 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype fim = sql.indexOf(u'\n', i);
            // Stops at the line break, which the next round copies as an ordinary character.
            const qsizetype ate = fim < 0 ? n : fim;
            saida += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype ate = fim < 0 ? n : fim + 2;
            saida += sql.mid(i, ate - i);
            i = ate - 1;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            // A name starts with a letter or underscore and may go on with digits: ":P1" yields
            // P1, while the colon of "10:30" is copied as it is.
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

// Tells the server which character set a text parameter's bytes are in, so it has to agree with
// what codifica produces for the same name: 4 for UTF-8, 53 for WIN1252, 21 for ISO8859_1 and 0
// for other names.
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

// Copied byte by byte because a buffer of bytes gives no guarantee of alignment for T. There is no
// bounds check: the offset must come from the metadata that sized the buffer.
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
    // Firebird counts fractions of a second in units of 1/10000, so 250 ms is sent as 2500.
    ts.timestamp_time = util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    return ts;
}

QDate deData(ISC_DATE data) {
    unsigned a, m, d;
    util()->decodeDate(data, &a, &m, &d);
    return QDate(static_cast<int>(a), static_cast<int>(m), static_cast<int>(d));
}

// The inverse of the conversion in paraTimestamp: 2500 units come back as 250 ms, and a finer
// remainder is cut, so 2509 also gives 250.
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
    // Bytes and position are held through shared pointers, so copies of the returned reader
    // continue from the same place and do not each restart. A source made here can be read through
    // once.
    auto dados = std::make_shared<const QByteArray>(v.toByteArray());
    auto posicao = std::make_shared<qsizetype>(0);
    return {[dados, posicao](char* p_Buffer, qint64 p_Maximo) -> qint64 {
        // With 100000 bytes and a limit of 32768 the calls return 32768 three times, then 1696,
        // then 0, which ends the loop in gravaBlob.
        const qint64 parte = std::min<qint64>(p_Maximo, dados->size() - *posicao);
        std::memcpy(p_Buffer, dados->constData() + *posicao, static_cast<std::size_t>(parte));
        *posicao += parte;
        return parte;
    }};
}

// Creates a BLOB in the transaction and returns the id that goes into the message in place of its
// contents. It throws FbException on failure, so it has to be called from inside chama.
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
    // The BLOB must be closed before the statement that stores its id runs. If a segment fails
    // earlier, the interface is released by its destructor.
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
        // RESULT_SEGMENT means the segment was longer than the buffer and its rest comes with the
        // next call, so its bytes count just like those of RESULT_OK. Other results end the
        // reading.
        if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
            break;
        p_Destino(parte.data(), lidos);
    }
    encerra(blob, [](IBlob* b, ThrowStatusWrapper* s) { b->close(s); });
}

// The server gives decimals a negative scale: 12345 with scale -2 is divided by ten twice and
// gives 123.45. A scale of 0 leaves the value as it is.
double escala(qint64 valor, int escalaSql) {
    double r = static_cast<double>(valor);
    for (int i = 0; i < -escalaSql; ++i)
        r /= 10.0;
    return r;
}

// ---- Parameters: one writer per kind of value ----------------------------------------------

// Where a parameter's bytes go, and the statement's attachment and transaction (a BLOB is
// created in them).
struct DestinoParametro {
    std::vector<unsigned char>& buffer;
    unsigned offset;
    IAttachment* anexo;
    ITransaction* transacao;
    ThrowStatusWrapper* status;
};

// One parameter's value as the message takes it: the type it declares in the message being
// built, then its bytes at the offset the message gives it.
class Parametro {
public:
    virtual ~Parametro() = default;
    // Called for each parameter before the first grava, because the offsets are known only when
    // the whole message has been described.
    virtual void descreve(IMetadataBuilder* p_Construtor, ThrowStatusWrapper* p_Status,
                          unsigned p_Indice) const = 0;
    virtual void grava(const DestinoParametro& p_Destino) const = 0;
};

// NULL keeps the type the statement described, made nullable; it has no bytes.
class ParametroNulo : public Parametro {
public:
    explicit ParametroNulo(unsigned p_TipoOriginal) : FTipo(p_TipoOriginal) {}
    void descreve(IMetadataBuilder* p_Construtor, ThrowStatusWrapper* p_Status,
                  unsigned p_Indice) const override {
        // The lowest bit of an SQL type marks it as nullable; setting it with "or" also works when
        // the described type already carries it.
        p_Construtor->setType(p_Status, p_Indice, FTipo | 1);
    }
    // The message buffer starts zeroed and preparaEntrada writes the null indicator, so nothing is
    // left to write.
    void grava(const DestinoParametro&) const override {}

private:
    unsigned FTipo;
};

// A value of fixed size. The builder keeps the length the statement described, so each such
// type states its own.
void declaraFixo(IMetadataBuilder* p_Construtor, ThrowStatusWrapper* p_Status, unsigned p_Indice,
                 unsigned p_TipoSql, std::size_t p_Tamanho) {
    // The SQL type constants are even, so adding 1 sets the nullable bit.
    p_Construtor->setType(p_Status, p_Indice, p_TipoSql + 1);
    p_Construtor->setLength(p_Status, p_Indice, static_cast<unsigned>(p_Tamanho));
    // Otherwise the scale described for the column would stay: for a NUMERIC with two decimals,
    // the integer 5 would be taken as 0.05.
    p_Construtor->setScale(p_Status, p_Indice, 0);
}

// T has to have exactly the layout the server expects for TipoSql, since its size is declared as
// the length and its bytes are copied unchanged. TipoSql is given without the nullable bit.
template <typename T, unsigned TipoSql> class ParametroFixo : public Parametro {
public:
    explicit ParametroFixo(T p_Valor) : FValor(p_Valor) {}
    void descreve(IMetadataBuilder* p_Construtor, ThrowStatusWrapper* p_Status,
                  unsigned p_Indice) const override {
        declaraFixo(p_Construtor, p_Status, p_Indice, TipoSql, sizeof(T));
    }
    void grava(const DestinoParametro& p_Destino) const override {
        escreve(p_Destino.buffer, p_Destino.offset, FValor);
    }

private:
    T FValor;
};

// A binary BLOB, created while the message is written.
class ParametroBlob : public Parametro {
public:
    explicit ParametroBlob(FonteBlob p_Fonte) : FFonte(std::move(p_Fonte)) {}
    void descreve(IMetadataBuilder* p_Construtor, ThrowStatusWrapper* p_Status,
                  unsigned p_Indice) const override {
        declaraFixo(p_Construtor, p_Status, p_Indice, SQL_BLOB, sizeof(ISC_QUAD));
        p_Construtor->setSubType(p_Status, p_Indice, 0);
    }
    void grava(const DestinoParametro& p_Destino) const override {
        // The message carries just the BLOB's id. Its contents are sent to the server here, before
        // the statement itself runs.
        escreve(p_Destino.buffer, p_Destino.offset,
                gravaBlob(p_Destino.anexo, p_Destino.transacao, FFonte, p_Destino.status));
    }

private:
    FonteBlob FFonte;
};

// Text in the attachment's character set, as long as its bytes (never empty: the server
// refuses a length of 0). Anything without a writer of its own goes as its text.
class ParametroTexto : public Parametro {
public:
    ParametroTexto(QByteArray p_Bytes, unsigned p_Charset)
        : FBytes(std::move(p_Bytes)), FCharset(p_Charset) {}
    void descreve(IMetadataBuilder* p_Construtor, ThrowStatusWrapper* p_Status,
                  unsigned p_Indice) const override {
        p_Construtor->setType(p_Status, p_Indice, SQL_VARYING + 1);
        // The minimum of 1 affects only the declared capacity. The count that grava writes is the
        // real one, so an empty text arrives as empty and not as one character.
        p_Construtor->setLength(p_Status, p_Indice,
                                static_cast<unsigned>(std::max<qsizetype>(1, FBytes.size())));
        p_Construtor->setCharSet(p_Status, p_Indice, FCharset);
    }
    void grava(const DestinoParametro& p_Destino) const override {
        // A varying text is a two-byte count followed by the bytes: "Olá" in UTF-8 is written as
        // the count 4 and four bytes.
        escreve<unsigned short>(p_Destino.buffer, p_Destino.offset,
                                static_cast<unsigned short>(FBytes.size()));
        std::memcpy(p_Destino.buffer.data() + p_Destino.offset + sizeof(unsigned short),
                    FBytes.constData(), static_cast<std::size_t>(FBytes.size()));
    }

private:
    QByteArray FBytes;
    unsigned FCharset;
};

// What a writer is chosen from: the value, the type the statement described for it (the
// nullable flag in its lowest bit) and the attachment.
struct OrigemParametro {
    const QVariant& valor;
    unsigned tipoOriginal;
    const Anexo& anexo;
};

using FabricaParametro = std::unique_ptr<Parametro> (*)(const OrigemParametro&);

std::unique_ptr<Parametro> parametroInteiro(const OrigemParametro& p) {
    return std::make_unique<ParametroFixo<qint64, SQL_INT64>>(p.valor.toLongLong());
}

// A column of the BOOLEAN type takes a BOOLEAN; any other, the number.
std::unique_ptr<Parametro> parametroLogico(const OrigemParametro& p) {
    // The mask removes the nullable bit, so nullable and non-nullable BOOLEAN columns both match.
    if ((p.tipoOriginal & ~1u) == SQL_BOOLEAN)
        return std::make_unique<ParametroFixo<unsigned char, SQL_BOOLEAN>>(p.valor.toBool() ? 1
                                                                                            : 0);
    return parametroInteiro(p);
}

std::unique_ptr<Parametro> parametroReal(const OrigemParametro& p) {
    return std::make_unique<ParametroFixo<double, SQL_DOUBLE>>(p.valor.toDouble());
}

std::unique_ptr<Parametro> parametroMomento(const OrigemParametro& p) {
    return std::make_unique<ParametroFixo<ISC_TIMESTAMP, SQL_TIMESTAMP>>(
        paraTimestamp(p.valor.toDateTime()));
}

std::unique_ptr<Parametro> parametroData(const OrigemParametro& p) {
    // Goes through the timestamp conversion and keeps only its date half.
    return std::make_unique<ParametroFixo<ISC_DATE, SQL_TYPE_DATE>>(
        paraTimestamp(p.valor.toDate().startOfDay()).timestamp_date);
}

std::unique_ptr<Parametro> parametroHora(const OrigemParametro& p) {
    // The date is a mere carrier so that the timestamp conversion can be used; only the time half
    // is kept.
    return std::make_unique<ParametroFixo<ISC_TIME, SQL_TYPE_TIME>>(
        paraTimestamp(QDateTime(QDate(2000, 1, 1), p.valor.toTime())).timestamp_time);
}

std::unique_ptr<Parametro> parametroBlob(const OrigemParametro& p) {
    return std::make_unique<ParametroBlob>(fonteDoValor(p.valor));
}

std::unique_ptr<Parametro> parametroTexto(const OrigemParametro& p) {
    return std::make_unique<ParametroTexto>(p.anexo.codifica(p.valor.toString()),
                                            idCharset(p.anexo.charset()));
}

// The parameters' message is described by the values themselves; the server converts.
std::unique_ptr<Parametro> parametroDe(const OrigemParametro& p) {
    // Tested before the type lookup, so a null value needs no writer of its own. preparaEntrada
    // sets the null indicator by the same isNull() test, and the two have to agree.
    if (p.valor.isNull())
        return std::make_unique<ParametroNulo>(p.tipoOriginal);
    static const std::map<int, FabricaParametro> fabricas{
        {QMetaType::fromType<FonteBlob>().id(), parametroBlob},
        {QMetaType::QByteArray, parametroBlob},
        {QMetaType::Int, parametroInteiro},
        {QMetaType::UInt, parametroInteiro},
        {QMetaType::LongLong, parametroInteiro},
        {QMetaType::ULongLong, parametroInteiro},
        {QMetaType::Long, parametroInteiro},
        {QMetaType::Short, parametroInteiro},
        {QMetaType::Bool, parametroLogico},
        {QMetaType::Double, parametroReal},
        {QMetaType::Float, parametroReal},
        {QMetaType::QDateTime, parametroMomento},
        {QMetaType::QDate, parametroData},
        {QMetaType::QTime, parametroHora},
    };
    const auto fabrica = fabricas.find(p.valor.metaType().id());
    // A type missing from the table, QString among them, is sent as text. A new type needs an
    // entry only when its text form will not do.
    return fabrica == fabricas.end() ? parametroTexto(p) : fabrica->second(p);
}

// ---- Fields: one reader per SQL type -------------------------------------------------------

// One field of the current row as its reader takes it.
struct CampoLido {
    // The row buffer is shared with the Comando and overwritten by the next fetch, so a reader has
    // to copy what it returns.
    const std::vector<unsigned char>& buffer;
    unsigned offset;
    IMessageMetadata* meta;
    unsigned indice;
    ThrowStatusWrapper* status;
    const Anexo& anexo;
    IAttachment* anexoInterface;
    ITransaction* transacao;

    template <typename T> T valor() const { return le<T>(buffer, offset); }
    int escalaSql() const { return meta->getScale(status, indice); }
    // Text in the OCTETS character set is bytes, not text.
    QVariant texto(const QByteArray& p_Bytes) const {
        return meta->getCharSet(status, indice) == 1 ? QVariant(p_Bytes)
                                                     : QVariant(anexo.decodifica(p_Bytes));
    }
};

using LeitorCampo = QVariant (*)(const CampoLido&);

QVariant leTextoFixo(const CampoLido& c) {
    // A CHAR field arrives padded to its declared length and is not trimmed here: in a single-byte
    // character set, "AB" in a CHAR(5) gives "AB" and three spaces.
    return c.texto(QByteArray(reinterpret_cast<const char*>(c.buffer.data() + c.offset),
                              c.meta->getLength(c.status, c.indice)));
}

QVariant leTextoVariavel(const CampoLido& c) {
    // The count in front of the bytes gives the real length, so unlike a CHAR no padding is
    // returned.
    const auto tamanho = c.valor<unsigned short>();
    return c.texto(QByteArray(
        reinterpret_cast<const char*>(c.buffer.data() + c.offset + sizeof(unsigned short)),
        tamanho));
}

// A scaled integer (NUMERIC, DECIMAL) is read as the number it stands for; a short as an int.
template <typename T> QVariant leInteiro(const CampoLido& c) {
    const T v = c.valor<T>();
    // A stored 1050 with scale -2 is returned as the double 10.5. With scale 0 the value stays an
    // integer: a short becomes an int and a qint64 keeps its width.
    const int sqlEscala = c.escalaSql();
    return sqlEscala < 0 ? QVariant(escala(v, sqlEscala))
                         : QVariant(static_cast<std::common_type_t<T, int>>(v));
}

QVariant leRealSimples(const CampoLido& c) {
    return QVariant(double(c.valor<float>()));
}

QVariant leReal(const CampoLido& c) {
    return QVariant(c.valor<double>());
}

QVariant leLogico(const CampoLido& c) {
    return QVariant(c.valor<unsigned char>() != 0);
}

QVariant leMomento(const CampoLido& c) {
    const auto ts = c.valor<ISC_TIMESTAMP>();
    return QVariant(QDateTime(deData(ts.timestamp_date), deHora(ts.timestamp_time)));
}

QVariant leData(const CampoLido& c) {
    return QVariant(deData(c.valor<ISC_DATE>()));
}

QVariant leHora(const CampoLido& c) {
    return QVariant(deHora(c.valor<ISC_TIME>()));
}

// Read whole; a text BLOB as text in the attachment's character set.
QVariant leBlobInteiro(const CampoLido& c) {
    QByteArray dados;
    leBlobPorId(
        c.anexoInterface, c.transacao, c.valor<ISC_QUAD>(),
        [&](const char* p_Dados, qint64 p_Tamanho) { dados.append(p_Dados, p_Tamanho); }, c.status);
    // Subtype 1 is Firebird's text BLOB. Other subtypes are returned as raw bytes, because
    // decoding could alter them.
    if (c.meta->getSubType(c.status, c.indice) == 1)
        return QVariant(c.anexo.decodifica(dados));
    return QVariant(dados);
}

QVariant leCampo(const CampoLido& c) {
    static const std::map<unsigned, LeitorCampo> leitores{
        {SQL_TEXT, leTextoFixo},    {SQL_VARYING, leTextoVariavel}, {SQL_SHORT, leInteiro<short>},
        {SQL_LONG, leInteiro<int>}, {SQL_INT64, leInteiro<qint64>}, {SQL_FLOAT, leRealSimples},
        {SQL_DOUBLE, leReal},       {SQL_D_FLOAT, leReal},          {SQL_BOOLEAN, leLogico},
        {SQL_TIMESTAMP, leMomento}, {SQL_TYPE_DATE, leData},        {SQL_TYPE_TIME, leHora},
        {SQL_BLOB, leBlobInteiro},
    };
    const unsigned tipo = c.meta->getType(c.status, c.indice);
    const auto leitor = leitores.find(tipo);
    // A type without a reader raises, so its bytes are not passed on under a wrong interpretation.
    // Supporting one takes a reader and an entry in the table above.
    if (leitor == leitores.end())
        throw ErroBanco(QStringLiteral("Tipo de campo não suportado: %1").arg(tipo));
    return leitor->second(c);
}
} // namespace

ErroBanco::ErroBanco(const QString& p_Mensagem, long p_Codigo)
    : std::runtime_error(p_Mensagem.toStdString()), FCodigo(p_Codigo) {}

// ---------------------------------------------------------------------------------------------

Anexo::Anexo(const ParametrosConexao& p_Parametros)
    : Anexo(p_Parametros, anexa(p_Parametros, Abertura::Existente)) {}

// Receives an attachment that already exists, which lets attaching and creating share the setup. A
// failed attach throws while the argument is evaluated, before there is anything to detach.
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
    // The hook gets the new database while its creating attachment is still open. If it throws,
    // the destructor of novo detaches.
    if (ganchoCriaBanco())
        ganchoCriaBanco()(novo);
    // Closed explicitly so that a failing detach reaches the caller; the destructor would swallow
    // it.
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
    // Not done through encerra, which would release the attachment even when the drop is refused.
    // On success the library has freed it, so it is only forgotten.
    chama([&] { FAnexo->dropDatabase(st.get()); });
    FAnexo.esquece();
}

// The inverse of decodifica. Both choose by codigoDe and must keep the same cases, or text written
// by one would be read differently by the other.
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
    // The library returns the transaction in force after the statement, which may differ from the
    // one passed in, so assume has to take it over. The null arguments stand for no input and no
    // output message.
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
        // Reads the latest committed version of a record even while another transaction has an
        // uncommitted change on it.
        tpb.tag(isc_tpb_rec_version);
    } else {
        // A snapshot: the transaction keeps seeing the database as it was when it started.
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
    // A successful commit freed the interface; emptying the pointer also turns the destructor's
    // rollback into no action.
    FTransacao.esquece();
}

void Transacao::rollback() {
    encerra(FTransacao, [](ITransaction* t, ThrowStatusWrapper* st) { t->rollback(st); });
}

// The same pointer means that the statement left the transaction running. A COMMIT run as a
// statement gives back null: the handle becomes empty, and later calls to commit() or rollback()
// return without doing anything.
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
    // One value for each "?", sized after trocaParametros has filled the names. A parameter that
    // is not given a value stays a null QVariant and is sent as NULL.
    FValores.resize(static_cast<std::size_t>(FNomesParametros.size()));
    Status st;
    // Should a step fail, the members already holding interfaces release them.
    chama([&] {
        // The flag brings the column and parameter descriptions along with the prepare, so the
        // metadata calls below need no further trips to the server.
        FComando.reset(FAnexo.interface()->prepare(
            st.get(), FTransacao.interface(), static_cast<unsigned>(sql.size()), sql.constData(),
            static_cast<unsigned>(FAnexo.dialeto()), IStatement::PREPARE_PREFETCH_METADATA));
        FMetaEntrada.reset(FComando->getInputMetadata(st.get()));
        FMetaSaida.reset(FComando->getOutputMetadata(st.get()));
        // Room for exactly one row: each fetch writes over the previous one.
        FBufferSaida.assign(FMetaSaida->getMessageLength(st.get()), 0);
        const unsigned colunas = FMetaSaida->getCount(st.get());
        // The alias is the name a field is looked up by, so "SELECT GEN_ID(...) AS NOVO" is read
        // as NOVO.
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
    // The loop runs on after a match because a name used several times in the text has one entry
    // for each use, and all of them take the value.
    for (qsizetype i = 0; i < FNomesParametros.size(); ++i)
        if (FNomesParametros[i].compare(p_Nome, Qt::CaseInsensitive) == 0) {
            FValores[static_cast<std::size_t>(i)] = p_Valor;
            achou = true;
        }
    if (!achou)
        throw ErroBanco(QStringLiteral("Parâmetro %1 não encontrado.").arg(p_Nome));
}

// Works in two passes. The first lets each value declare its type and length, which yields new
// metadata; the second writes null indicators and bytes at the offsets that metadata gives. The
// parameter objects are kept between the passes because they hold the converted values.
void Comando::preparaEntrada(std::vector<unsigned char>& p_Buffer) {
    Status st;
    const unsigned n = chama([&] { return FMetaEntrada->getCount(st.get()); });
    // The buffer stays empty, and executa() and abre() read that as having no input message to
    // pass.
    if (n == 0)
        return;
    std::vector<std::unique_ptr<Parametro>> parametros;
    Interface<IMetadataBuilder> construtor(
        chama([&] { return FMetaEntrada->getBuilder(st.get()); }));
    chama([&] {
        for (unsigned i = 0; i < n; ++i) {
            parametros.push_back(
                parametroDe({FValores[i], FMetaEntrada->getType(st.get(), i), FAnexo}));
            parametros.back()->descreve(construtor.get(), st.get(), i);
        }
        // From here on FMetaEntrada describes the message as built from the values, and the same
        // object has to accompany the buffer when the statement runs.
        FMetaEntrada.reset(construtor->getMetadata(st.get()));
    });

    IMessageMetadata* const meta = FMetaEntrada.get();
    chama([&] {
        p_Buffer.assign(meta->getMessageLength(st.get()), 0);
        for (unsigned i = 0; i < n; ++i) {
            // The indicator is a two-byte value: -1 for NULL, 0 for a value that is present.
            escreve<short>(p_Buffer, meta->getNullOffset(st.get(), i),
                           FValores[i].isNull() ? -1 : 0);
            // A BLOB parameter is created on the server at this point, so the transaction must
            // already be active.
            parametros[i]->grava({p_Buffer, meta->getOffset(st.get(), i), FAnexo.interface(),
                                  FTransacao.interface(), st.get()});
        }
    });
}

void Comando::executa() {
    fecha();
    std::vector<unsigned char> entrada;
    preparaEntrada(entrada);
    Status st;
    // A query that returns a set of rows has to be opened as a cursor; other statements are run by
    // execute() directly.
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
        // Only the first row is fetched. It stays in FBufferSaida, so campo() can still read it
        // after the cursor is closed.
        FTemLinha = chama(
            [&] { return cursor->fetchNext(st.get(), FBufferSaida.data()) == IStatus::RESULT_OK; });
        encerra(cursor, [](IResultSet* c, ThrowStatusWrapper* s) { c->close(s); });
        return;
    }
    FTransacao.assume(chama([&] {
        return FComando->execute(st.get(), FTransacao.interface(), metaEntrada, bufferEntrada,
                                 FMetaSaida.get(), FBufferSaida.data());
    }));
    // A statement with output columns, such as INSERT ... RETURNING, has its values written into
    // the output buffer by execute(), where campo() reads them.
    FTemLinha = !FNomesCampos.isEmpty();
}

// Opens the cursor without fetching, so there is no current row until proximo() is called. The
// current values are sent anew each time, so reopening after defineParametro uses the new ones.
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
    // Cleared before the close, so no row counts as current even when the server refuses it.
    FTemLinha = false;
    encerra(FCursor, [](IResultSet* c, ThrowStatusWrapper* st) { c->close(st); });
}

QStringList Comando::nomesCampos() const {
    return FNomesCampos;
}

// When two columns have the same name, as in a join of two tables with an ID, the first one is
// found; an alias is needed to reach the other.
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
        // The indicator is checked first because the field's own bytes have no meaning for a NULL.
        if (le<short>(FBufferSaida, FMetaSaida->getNullOffset(st.get(), i)) != 0)
            return QVariant();
        // A BLOB field holds only an id in the row and is fetched now, through the attachment and
        // transaction, so both must still be active when the field is read.
        return leCampo({FBufferSaida, FMetaSaida->getOffset(st.get(), i), FMetaSaida.get(), i,
                        st.get(), FAnexo, FAnexo.interface(), FTransacao.interface()});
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
    // Also raises when there is no current row or no such field, so the steps below can count on
    // both.
    if (campoNulo(p_Nome))
        return false;
    const auto i = static_cast<unsigned>(indiceCampo(p_Nome));
    Status st;
    return chama([&] {
        // Without this test the bytes of a field of another type would be taken for a BLOB id.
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
    // "srv" gives "srv:service_mgr"; an empty host gives plain "service_mgr", the service manager
    // of the local machine.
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

// Only starts the action, which then runs in the server. Its output is collected afterwards by
// calling proximaLinha() until it returns false.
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
    // The first byte tells what kind of answer came back. A truncated one raises, since returning
    // false would look like the normal end of the output.
    if (resposta[0] == isc_info_truncated)
        throw ErroBanco(QStringLiteral("Resposta truncada do gerenciador de serviços."));
    if (resposta[0] != isc_info_svc_line)
        return false;
    // The length takes two bytes, low byte first: 5 and 1 give 5 + 256 = 261. The text begins
    // after these three bytes, and a length of zero marks the end of the output.
    const unsigned tamanho = resposta[1] | (unsigned(resposta[2]) << 8);
    if (tamanho == 0)
        return false;
    p_Linha = QString::fromUtf8(reinterpret_cast<const char*>(resposta.data() + 3),
                                static_cast<qsizetype>(tamanho));
    return true;
}

// Returns the whole buffer and not just the part that was filled. The caller has to follow the
// tags and lengths inside it; bytes the server did not write stay zero.
QByteArray Servico::consulta(const QByteArray& p_Envio, const QByteArray& p_Pedido) {
    // As in proximaLinha: the wire carries the buffer's length in 16 bits.
    QByteArray resposta(65535, '\0');
    Status st;
    chama([&] {
        FServico->query(st.get(), static_cast<unsigned>(p_Envio.size()),
                        reinterpret_cast<const unsigned char*>(p_Envio.constData()),
                        static_cast<unsigned>(p_Pedido.size()),
                        reinterpret_cast<const unsigned char*>(p_Pedido.constData()),
                        static_cast<unsigned>(resposta.size()),
                        reinterpret_cast<unsigned char*>(resposta.data()));
    });
    return resposta;
}

void Servico::fecha() {
    encerra(FServico, [](IService* s, ThrowStatusWrapper* st) { s->detach(st); });
}

namespace SeamCriaBanco {
// Replaces the previous hook. The new one runs in each later criaBanco() until remove() empties
// it.
void instala(Gancho p_Gancho) {
    ganchoCriaBanco() = std::move(p_Gancho);
}

void remove() {
    ganchoCriaBanco() = nullptr;
}
} // namespace SeamCriaBanco

} // namespace fb
