#pragma once

#include "base/app/untTarefa.h"
#include "base/database/untConexao.h"

#include <QStringList>
#include <utility>

// Runs p_Trabalho on a worker with a connection of its own, made there from p_Parametros (taken
// by the caller on its own thread from the connection it uses), so that no attachment is used by
// two threads; the attachment ends with the work. Answers the work's result here, or raises its
// error; the thread of the windows serves its events meanwhile.
template <typename F> auto NumAnexoProprio(QStringList p_Parametros, F&& p_Trabalho) {
    return Tarefa::Aguarda([parametros = std::move(p_Parametros), &p_Trabalho] {
        TSQLConnection conexao;
        conexao.Params = parametros;
        return p_Trabalho(conexao);
    });
}
