# Tests and benchmarks see the main window's controls and queries by their
# object names: a struct generated from the window's form, one typed pointer per
# named widget and action, each found with findChild.
set(_ui ${PROJECT_SOURCE_DIR}/janelas/principal/JanelaPrincipal.ui)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_ui})
file(READ ${_ui} _form)
string(REGEX MATCHALL "<(widget class=\"[A-Za-z0-9_]+\"|action) name=\"[A-Za-z0-9_]+\"" _itens "${_form}")
# The window itself is the struct's subject, not a member.
list(POP_FRONT _itens)
# The window's queries, in the order it declares them.
set(_consultas qryLista qryInsert qryProduto qryCliente qryParametros qryEmpresa QueryLogin qryVerifique qryReparar)
set(_membros "")
set(_inicios "")
foreach(_item IN LISTS _itens)
  if(_item MATCHES "class=\"([A-Za-z0-9_]+)\" name=\"([A-Za-z0-9_]+)\"")
    set(_classe ${CMAKE_MATCH_1})
    set(_nome ${CMAKE_MATCH_2})
  elseif(_item MATCHES "action name=\"([A-Za-z0-9_]+)\"")
    set(_classe QAction)
    set(_nome ${CMAKE_MATCH_1})
  endif()
  string(APPEND _membros "  ${_classe}* ${_nome};\n")
  list(APPEND _inicios "        ${_nome}(Achar<${_classe}>(janela, \"${_nome}\"))")
endforeach()
foreach(_nome IN LISTS _consultas)
  string(APPEND _membros "  etiquetas::Query* ${_nome};\n")
  list(APPEND _inicios "        ${_nome}(Achar<etiquetas::Query>(janela, \"${_nome}\"))")
endforeach()
list(JOIN _inicios ",\n" _inicios)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/controles/tests/apoio/ControlesEtiquetas.h CONTENT [=[
#pragma once
// Generated from janelas/principal/JanelaPrincipal.ui by cmake/ControlesEtiquetas.cmake.

#include <QAction>
#include <QWidget>

#include <stdexcept>
#include <string>

#include "dados/Query.h"
#include "ui_JanelaPrincipal.h"

// The main window's controls and queries, found by their object names.
struct ControlesEtiquetas {
  explicit ControlesEtiquetas(QWidget& janela)
      : @_inicios@ {}

@_membros@
 private:
  template <class T>
  static T* Achar(QWidget& janela, const char* nome) {
    T* achado = janela.findChild<T*>(QString::fromLatin1(nome), Qt::FindChildrenRecursively);
    if (!achado) throw std::logic_error(std::string("no child named ") + nome);
    return achado;
  }
};
]=] @ONLY)
add_library(controles_etiquetas INTERFACE)
target_include_directories(controles_etiquetas INTERFACE ${PROJECT_BINARY_DIR}/controles)
target_link_libraries(controles_etiquetas INTERFACE janelas)
