#pragma once

#include <QString>
#include <functional>
#include <vector>

// The pictures of a line of the Updates page's log list (image list ImageListAtualizacaoConexao).
enum class TImagemLog { Executando = 0, Concluido = 1 };

struct TLinhaLog {
    QString Texto;
    TImagemLog Imagem = TImagemLog::Executando;
};

// The log list of the Updates page as the update steps fill it: lines of text with a picture.
// The page shows Linhas() and repaints whenever OnAlteracao is called (after every change, on
// the thread of the windows, the step waiting for it).
class TListaLogAtualizacao {
public:
    const std::vector<TLinhaLog>& Linhas() const { return FLinhas; }
    int Count() const { return static_cast<int>(FLinhas.size()); }
    // The selected line (-1: none).
    int Selecionada() const { return FSelecionada; }

    void Adiciona(const QString& p_Texto, TImagemLog p_Imagem = TImagemLog::Executando);
    // Before a download line: when the list holds exactly 10 lines its two oldest go.
    void AbreEspacoDownload();
    // The last line takes this text or picture; nothing happens on an empty list.
    void DefineTextoUltima(const QString& p_Texto);
    void DefineImagemUltima(TImagemLog p_Imagem);
    void SelecionaUltima();
    void Limpa();

    std::function<void()> OnAlteracao;

private:
    void alterou();

    std::vector<TLinhaLog> FLinhas;
    int FSelecionada = -1;
};

// The status text of the Updates page (STxtKBPS); may be empty.
using TTextoStatus = std::function<void(const QString&)>;
