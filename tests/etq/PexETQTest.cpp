// The label driver: the worked PPLA label at a file port, framing, the model
// switch, the overloaded drawing forms, the margin and the log.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ApoioDriver.h"
#include "ApoioWriters.h"
#include "etq/PexETQ.h"
#include "etq/PexETQPpla.h"

using namespace etq;
using etq_teste::DriverCapturado;
using etq_teste::EsperarErro;
using etq_teste::LerArquivo;
namespace fs = std::filesystem;

namespace {

// Tests TPexETQ, the driver that gathers the chosen writer's commands in ListaCmd and sends them
// through its port. The order of calls is IniciarEtiqueta, the drawing calls, FinalizarEtiqueta
// and Imprimir. Imprimir adds any missing opening or closing and appends memory clearing, then
// sends and empties the list and the framing flags. Most tests read the bytes handed to the port
// from DriverCapturado's envios and the log lines from its log; others write real files in a
// per-process temporary folder. Sent bytes use the writer's line ends, CR for PPLA, while the list
// keeps CR LF.
constexpr auto orNormal = TPexETQOrientacao::orNormal;
constexpr auto becSIM = TPexETQBarraExibeCodigo::becSIM;

// The worked label: opening, one text, one EAN-13, closing, memory clearing.
const AnsiString kEtiquetaExemplo =
    "\x02L\r\x02m\r\x02Q\rH10\rD11\r"
    "111100000200090ARROZ TIPO 1 5KG\r"
    "1F22065005000902000000000015\r"
    "Q0001\rE\r\x02"
    "f820\r\x02Q\r";

// A scratch folder named after the process id, so concurrent test processes do not share it. The
// destructor removes it with everything written inside.
class PastaTemporaria {
 public:
  PastaTemporaria() : caminho_(fs::temp_directory_path() / ("etq-drv-" + std::to_string(::getpid()))) {
    fs::create_directories(caminho_);
  }
  ~PastaTemporaria() { fs::remove_all(caminho_); }
  fs::path operator/(const std::string& nome) const { return caminho_ / nome; }

 private:
  fs::path caminho_;
};

// barEAN13 becomes PPLA type F. The text goes out as "111100000200090ARROZ TIPO 1 5KG".
void DesenharExemplo(TPexETQ& etq) {
  etq.ImprimirTexto(orNormal, 1, 1, 1, 20, 90, "ARROZ TIPO 1 5KG", 0, false);
  etq.ImprimirBarras(orNormal, TPexTipoCodBarra::barEAN13, 2, 2, 50, 90, "2000000000015", 65, becSIM);
}

}  // namespace

// The driver is destroyed at the end of the inner block, before the file is read.
// FinalizarEtiqueta already closed the label, so Imprimir adds no second closing; advance 600
// appears as f820.
TEST(Driver, WorkedPplaLabelReachesTheFileByteForByte) {
  PastaTemporaria pasta;
  const fs::path arquivo = pasta / "etiqueta.prn";
  {
    TPexETQ etq;
    etq.Modelo(TPexETQModelo::etqPpla);
    etq.Porta("FILE:" + arquivo.string());
    etq.IniciarEtiqueta();
    DesenharExemplo(etq);
    etq.FinalizarEtiqueta(1, 600);
    etq.Imprimir(1, 600);
    // Imprimir activated the component by itself, opening the file port.
    EXPECT_TRUE(etq.Ativo());
  }
  EXPECT_EQ(LerArquivo(arquivo), kEtiquetaExemplo);
}

// The driver's defaults differ from a bare PPLA writer's: tenths of millimetres instead of
// millimetres, and a 999-copy limit with no model.
TEST(Driver, NewComponentDefaults) {
  TPexETQ etq;
  EXPECT_EQ(etq.Modelo(), TPexETQModelo::etqNenhum);
  EXPECT_EQ(etq.ModeloStr(), "Não Definida");
  EXPECT_EQ(etq.Porta(), "LPT1");
  EXPECT_EQ(etq.Unidade(), TPexETQUnidade::etqDecimoDeMilimetros);
  EXPECT_EQ(etq.DPI(), TPexETQDPI::dpi203);
  EXPECT_EQ(etq.Temperatura(), 10);
  EXPECT_EQ(etq.Velocidade(), -1);
  EXPECT_EQ(etq.Avanco(), 0);
  EXPECT_TRUE(etq.LimparMemoria());
  EXPECT_EQ(etq.BackFeed(), TPexETQBackFeed::bfNone);
  EXPECT_EQ(etq.Origem(), TPexETQOrigem::ogNone);
  EXPECT_EQ(etq.MargemEsquerda(), 0);
  EXPECT_FALSE(etq.Ativo());
  EXPECT_FALSE(etq.EtqInicializada());
  EXPECT_FALSE(etq.EtqFinalizada());
  EXPECT_EQ(etq.ETQ().LimiteCopias(), 999);
}

// Both the base writer and the PPLA writer refuse construction without an owner.
TEST(Driver, WriterRefusesAMissingOwner) {
  EsperarErro([] { TPexETQClass semDono(nullptr); }, "Essa Classe deve ser instanciada por TPexETQ");
  EsperarErro([] { TPexETQPpla semDono(nullptr); }, "Essa Classe deve ser instanciada por TPexETQ");
}

// Framing: what one Imprimir sends from each state.
TEST(Driver, FramingStates) {
  // The opening as sent, each CR LF already turned into CR.
  const AnsiString abertura = "\x02L\r\x02m\r\x02Q\rH10\rD11\r";
  const AnsiString texto = "111100000200090X\r";
  const struct {
    const char* nome;
    std::function<void(TPexETQ&)> preparar;
    AnsiString enviado;
  } casos[] = {
      {"idle, empty list: one whole empty label", [](TPexETQ&) {},
       abertura + "Q0003\rE\r\x02"
                  "f320\r\x02Q\r"},
      {"text before the opening: the opening goes to the head",
       [](TPexETQ& e) {
         e.ImprimirTexto(orNormal, 1, 1, 1, 20, 90, "X", 0, false);
         e.IniciarEtiqueta();
       },
       abertura + texto +
           "Q0003\rE\r\x02"
           "f320\r\x02Q\r"},
      {"idle with a text: opening in front, closing after",
       [](TPexETQ& e) { e.ImprimirTexto(orNormal, 1, 1, 1, 20, 90, "X", 0, false); },
       abertura + texto +
           "Q0003\rE\r\x02"
           "f320\r\x02Q\r"},
      {"finished: no second closing, Imprimir's copies unused",
       [](TPexETQ& e) {
         e.IniciarEtiqueta();
         e.FinalizarEtiqueta(2, 50);
       },
       abertura + "Q0002\rE\r\x02"
                  "f270\r\x02Q\r"},
      {"two labels: the second opening is appended",
       [](TPexETQ& e) {
         e.IniciarEtiqueta();
         e.FinalizarEtiqueta(1, 0);
         e.IniciarEtiqueta();
         e.ImprimirTexto(orNormal, 1, 1, 1, 20, 90, "X", 0, false);
       },
       abertura +
           "Q0001\rE\r\x02"
           "f220\r" +
           abertura + texto +
           "Q0003\rE\r\x02"
           "f320\r\x02Q\r"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    DriverCapturado d;
    caso.preparar(d.etq);
    // Imprimir closes with Q0003 and f320 (220 plus 100) whenever the label is not already
    // finished. A finished label keeps its own Q0002 and f270 (220 plus 50).
    d.etq.Imprimir(3, 100);
    ASSERT_EQ(d.envios.size(), 1u);
    EXPECT_EQ(d.envios[0], caso.enviado);
    // After every send the list and both flags are cleared, ready for the next label.
    EXPECT_EQ(d.etq.ListaCmd().Count(), 0);
    EXPECT_FALSE(d.etq.EtqInicializada());
    EXPECT_FALSE(d.etq.EtqFinalizada());
  }
}

// IniciarEtiqueta activates the component. FinalizarEtiqueta writes zero copies as one, and the
// list keeps CR LF; only the send turns it into CR.
TEST(Driver, FlagsFollowTheFraming) {
  DriverCapturado d;
  d.etq.IniciarEtiqueta();
  EXPECT_TRUE(d.etq.Ativo());
  EXPECT_TRUE(d.etq.EtqInicializada());
  EXPECT_FALSE(d.etq.EtqFinalizada());
  d.etq.FinalizarEtiqueta(0, 0);
  EXPECT_FALSE(d.etq.EtqInicializada());
  EXPECT_TRUE(d.etq.EtqFinalizada());
  EXPECT_EQ(d.etq.ListaCmd()[1],
            "Q0001\r\nE\r\n\x02"
            "f220");
  // Activating again changes nothing; deactivating keeps list and flags.
  d.etq.Desativar();
  EXPECT_FALSE(d.etq.Ativo());
  EXPECT_EQ(d.etq.ListaCmd().Count(), 2);
  EXPECT_TRUE(d.etq.EtqFinalizada());
}

// The port's failure propagates with its kind, yet the list and flags are already cleared and the
// component stays active.
TEST(Driver, FailedSendStillEmptiesTheListAndStaysActive) {
  DriverCapturado d;
  d.etq.IniciarEtiqueta();
  DesenharExemplo(d.etq);
  d.falharEnvio = true;
  // The port's failure reaches the caller as the port raised it.
  EsperarErro([&] { d.etq.Imprimir(1, 0); }, "envio recusado", etq::TPexETQFalha::flEnvioFalhou);
  EXPECT_EQ(d.etq.ListaCmd().Count(), 0);
  EXPECT_FALSE(d.etq.EtqInicializada());
  EXPECT_FALSE(d.etq.EtqFinalizada());
  EXPECT_TRUE(d.etq.Ativo());
  // A refused closing inside Imprimir empties the list too.
  d.falharEnvio = false;
  d.etq.IniciarEtiqueta();
  // The refusal comes while Imprimir builds the closing for 10000 copies, before anything reaches
  // the port.
  EsperarErro([&] { d.etq.Imprimir(10000, 0); }, "NumCopias deve ser de 1 a 9999");
  EXPECT_EQ(d.etq.ListaCmd().Count(), 0);
  EXPECT_TRUE(d.envios.empty());
}

// A send that stopped midway: the port says how many bytes the printer took,
// the driver how many whole labels they hold, in every language.
TEST(Driver, ASendCutShortCountsTheWholeLabelsThatReachedThePrinter) {
  for (const auto modelo : {TPexETQModelo::etqPpla, TPexETQModelo::etqZPLII, TPexETQModelo::etqEpl2}) {
    SCOPED_TRACE(NomeMembro(modelo));
    auto tresEtiquetas = [](TPexETQ& etq) {
      for (int i = 0; i < 3; ++i) {
        etq.IniciarEtiqueta();
        DesenharExemplo(etq);
        etq.FinalizarEtiqueta(1, 0);
      }
    };
    // Where each label ends in the bytes sent, from sends that went through
    // (no memory clearing: it would follow the last label).
    std::vector<std::size_t> fins;
    // A send of n labels is byte for byte the start of a longer send, so fins[n-1] is where label
    // n ends inside the three-label send.
    for (int n = 1; n <= 3; ++n) {
      DriverCapturado parcial(modelo);
      parcial.etq.LimparMemoria(false);
      for (int i = 0; i < n; ++i) {
        parcial.etq.IniciarEtiqueta();
        DesenharExemplo(parcial.etq);
        parcial.etq.FinalizarEtiqueta(1, 0);
      }
      parcial.etq.Imprimir(1, 0);
      // at throws if nothing was sent, so a missing send fails the test.
      fins.push_back(parcial.envios.at(0).size());
    }
    // A label counts only if all its bytes arrived. fins[0] minus 1 gives none, and fins[2] minus
    // 1 gives two.
    const struct {
      std::size_t entregues;
      int etiquetas;
      const char* texto;
    } casos[] = {
        {0, 0, "Nenhuma das 3 etiquetas deste envio chegou à impressora."},
        {fins[0] - 1, 0, "Nenhuma das 3 etiquetas deste envio chegou à impressora."},
        {fins[0], 1, "Chegou à impressora 1 de 3 etiquetas deste envio."},
        {fins[2] - 1, 2, "Chegaram à impressora 2 de 3 etiquetas deste envio."},
        {fins[2], 3, "Chegaram à impressora 3 de 3 etiquetas deste envio."},
    };
    for (const auto& caso : casos) {
      DriverCapturado d(modelo);
      // The hook replaces the port's send: it fails every send and reports caso.entregues bytes as
      // delivered.
      d.etq.Device().HookEnviaString = [&](const std::string&, const AnsiString&) {
        EPexETQ e(TPexETQFalha::flTempoEsgotado, "parou");
        e.BytesEntregues(caso.entregues);
        throw e;
      };
      d.etq.LimparMemoria(false);
      tresEtiquetas(d.etq);
      try {
        d.etq.Imprimir(1, 0);
        ADD_FAILURE() << "enviou";
      } catch (const EPexETQ& e) {
        // Motivo keeps the port's reason as given. what() adds the count sentence after a newline,
        // in the singular for one label.
        EXPECT_EQ(e.what(), "parou\n" + std::string(caso.texto));
        EXPECT_EQ(e.Motivo(), "parou");
        EXPECT_EQ(e.EtiquetasEntregues(), caso.etiquetas);
        EXPECT_EQ(e.Falha(), TPexETQFalha::flTempoEsgotado);
      }
    }
  }
}

TEST(Driver, RefusedDrawingKeepsWhatCameBefore) {
  DriverCapturado d;
  d.etq.IniciarEtiqueta();
  // A valid line after the opening, so the list holds two entries before the refused call.
  d.etq.ImprimirLinha(10, 20, 50, 2);
  EsperarErro([&] { d.etq.ImprimirLinha(10, 20, 1000, 2); }, "Largura deve ser de 0 a 999");
  // The refused line adds nothing, and the label stays open.
  EXPECT_EQ(d.etq.ListaCmd().Count(), 2);
  EXPECT_TRUE(d.etq.EtqInicializada());
}

// The sem-pasta folder is never created, so the file cannot be opened and Ativar throws.
TEST(Driver, PortThatCannotOpenLeavesTheComponentInactive) {
  PastaTemporaria pasta;
  TPexETQ etq;
  etq.Modelo(TPexETQModelo::etqPpla);
  etq.Porta("FILE:" + (pasta / "sem-pasta" / "x.prn").string());
  EXPECT_THROW(etq.Ativar(), EPexETQ);
  EXPECT_FALSE(etq.Ativo());
}

// Each writer accepts 1 up to its own limit and refuses 0 and the limit plus one, naming the limit
// in the message.
TEST(Driver, CopyLimitsOfEachWriter) {
  const struct {
    TPexETQModelo modelo;
    int limite;
  } casos[] = {{TPexETQModelo::etqNenhum, 999},
               {TPexETQModelo::etqPpla, 9999},
               {TPexETQModelo::etqZPLII, 999},
               {TPexETQModelo::etqPplb, 65535},
               {TPexETQModelo::etqEpl2, 65535}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(NomeMembro(caso.modelo));
    TPexETQ etq;
    etq.Modelo(caso.modelo);
    EXPECT_EQ(etq.ETQ().LimiteCopias(), caso.limite);
    EXPECT_NO_THROW(etq.ETQ().ComandoCopias(3));
    EXPECT_NO_THROW(etq.ETQ().ComandoCopias(caso.limite));
    const std::string mensagem = "NumCopias deve ser de 1 a " + std::to_string(caso.limite);
    EsperarErro([&] { etq.ETQ().ComandoCopias(caso.limite + 1); }, mensagem);
    EsperarErro([&] { etq.ETQ().ComandoCopias(0); }, mensagem);
    if (caso.limite == 999) EsperarErro([&] { etq.ETQ().ComandoCopias(1000); }, "NumCopias deve ser de 1 a 999");
  }
}

// Switching model on a new component keeps the driver's unit, DPI and temperature.
TEST(Driver, ModelSwitchOnANewComponentKeepsTheBaseSettings) {
  TPexETQ etq;
  etq.Modelo(TPexETQModelo::etqPpla);
  EXPECT_EQ(etq.ModeloStr(), "PPLA");
  EXPECT_EQ(etq.Unidade(), TPexETQUnidade::etqDecimoDeMilimetros);
  EXPECT_EQ(etq.DPI(), TPexETQDPI::dpi203);
  EXPECT_EQ(etq.Temperatura(), 10);
  etq.Modelo(TPexETQModelo::etqPplb);
  EXPECT_EQ(etq.ModeloStr(), "EPL2");
  EXPECT_EQ(etq.Unidade(), TPexETQUnidade::etqDecimoDeMilimetros);
  // A value outside the enumeration falls back to no model.
  etq.Modelo(static_cast<TPexETQModelo>(9));
  EXPECT_EQ(etq.ModeloStr(), "Não Definida");
}

// Temperature, memory clearing, advance, unit, DPI and speed carry over to the new writer; back
// feed and origin go back to none.
TEST(Driver, ModelSwitchCarriesSixSettingsOver) {
  TPexETQ etq;
  etq.Modelo(TPexETQModelo::etqPpla);
  etq.Temperatura(15);
  etq.LimparMemoria(false);
  etq.Avanco(30);
  etq.Unidade(TPexETQUnidade::etqDots);
  etq.DPI(TPexETQDPI::dpi300);
  etq.Velocidade(3);
  etq.BackFeed(TPexETQBackFeed::bfOn);
  etq.Origem(TPexETQOrigem::ogTop);
  etq.Modelo(TPexETQModelo::etqZPLII);
  EXPECT_EQ(etq.ModeloStr(), "ZPLII");
  EXPECT_EQ(etq.Temperatura(), 15);
  EXPECT_FALSE(etq.LimparMemoria());
  EXPECT_EQ(etq.Avanco(), 30);
  EXPECT_EQ(etq.Unidade(), TPexETQUnidade::etqDots);
  EXPECT_EQ(etq.DPI(), TPexETQDPI::dpi300);
  EXPECT_EQ(etq.Velocidade(), 3);
  EXPECT_EQ(etq.BackFeed(), TPexETQBackFeed::bfNone);
  EXPECT_EQ(etq.Origem(), TPexETQOrigem::ogNone);
}

// DriverCapturado starts with PPLA. While active, setting the same model is allowed, but any other
// model is refused and PPLA stays.
TEST(Driver, ModelCannotChangeWhileActive) {
  DriverCapturado d;
  d.etq.Ativar();
  EsperarErro([&] { d.etq.Modelo(TPexETQModelo::etqZPLII); }, "Não é possível mudar o Modelo com PexETQ Ativo");
  EXPECT_EQ(d.etq.Modelo(), TPexETQModelo::etqPpla);
  EXPECT_EQ(d.etq.ModeloStr(), "PPLA");
  EXPECT_NO_THROW(d.etq.Modelo(TPexETQModelo::etqPpla));
  // Ativo(false) deactivates, after which the model can change.
  d.etq.Ativo(false);
  EXPECT_NO_THROW(d.etq.Modelo(TPexETQModelo::etqZPLII));
}

// The base writer refuses the text, but the log line is written first. It shows the number turned
// into one character: digits for 0 to 9 and letters from A for 10 up, so 35 gives Z.
TEST(Driver, NumericFontBecomesOneCharacter) {
  const struct {
    int numero;
    const char* fonte;
  } casos[] = {{0, "0"}, {4, "4"}, {9, "9"}, {10, "A"}, {11, "B"}, {35, "Z"}};
  for (const auto& caso : casos) {
    DriverCapturado d(TPexETQModelo::etqNenhum);
    d.GuardarLog();
    EXPECT_THROW(d.etq.ImprimirTexto(orNormal, caso.numero, 1, 1, 0, 0, "x", 0, false), EPexETQ);
    ASSERT_EQ(d.log.size(), 1u);
    EXPECT_NE(d.log[0].find(std::string(", Fonte:") + caso.fonte + ", "), std::string::npos) << d.log[0];
  }
}

// The widths given as text are converted before the log line is written, so the line shows the
// wide width as converted while the narrow one stays 2.
TEST(Driver, BarWidthsGivenAsText) {
  const struct {
    const char* texto;
    int largura;
  } casos[] = {{"3", 3}, {"12", 12}, {"b", 11}, {"B", 11}, {"", 10}, {"99999999999", 0}, {"1x", -6}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.texto);
    DriverCapturado d(TPexETQModelo::etqNenhum);
    d.GuardarLog();
    EXPECT_THROW(d.etq.ImprimirBarras(orNormal, "F", caso.texto, "2", 0, 0, "1", 10, becSIM), EPexETQ);
    ASSERT_EQ(d.log.size(), 1u);
    EXPECT_NE(d.log[0].find(", LarguraBarraLarga:" + std::to_string(caso.largura) + ", LarguraBarraFina:2,"),
              std::string::npos)
        << d.log[0];
  }
}

// Types with no PPLA letter are refused before anything is added to the list.
TEST(Driver, BarcodeMemberNames) {
  const struct {
    TPexTipoCodBarra tipo;
    const char* letra;  // empty: not supported by PPLA
  } casos[] = {
      {TPexTipoCodBarra::barEAN13, "F"},       {TPexTipoCodBarra::barEAN8, "G"},    {TPexTipoCodBarra::barSTANDARD, ""},
      {TPexTipoCodBarra::barINTERLEAVED, "D"}, {TPexTipoCodBarra::barCODE128, "E"}, {TPexTipoCodBarra::barCODE39, "A"},
      {TPexTipoCodBarra::barCODE93, "O"},      {TPexTipoCodBarra::barUPCA, "B"},    {TPexTipoCodBarra::barCODABAR, "I"},
      {TPexTipoCodBarra::barMSI, "K"},         {TPexTipoCodBarra::barCODE11, ""}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(NomeMembro(caso.tipo));
    DriverCapturado d;
    const auto desenhar = [&] { d.etq.ImprimirBarras(orNormal, caso.tipo, 2, 2, 0, 0, "123", 10, becSIM); };
    if (*caso.letra == '\0') {
      EsperarErro(desenhar, "Código " + NomeMembro(caso.tipo) + "não suportado por: PPLA");
      EXPECT_EQ(d.etq.ListaCmd().Count(), 0);
    } else {
      desenhar();
      // Widths 2 and 2, height 010, row and column 0000, then the data.
      EXPECT_EQ(d.etq.ListaCmd()[0], std::string("1") + caso.letra + "2201000000000123");
    }
  }
  // The base writer names every type by its ordinal, then cannot draw it.
  DriverCapturado base(TPexETQModelo::etqNenhum);
  EXPECT_EQ(base.etq.ETQ().ConverterTipoBarras(TPexTipoCodBarra::barCODE11), "10");
  EsperarErro([&] { base.etq.ImprimirBarras(orNormal, TPexTipoCodBarra::barEAN13, 2, 2, 0, 0, "1", 10, becSIM); },
              "Metodo: ComandoImprimirBarras não implementada em: Não Definida");
}

// Every drawing call reaches the base writer and is refused with the method's name.
TEST(Driver, BaseWriterImplementsNoDrawing) {
  DriverCapturado d(TPexETQModelo::etqNenhum);
  const std::string sufixo = " não implementada em: Não Definida";
  EsperarErro([&] { d.etq.ImprimirTexto(orNormal, "0", 1, 1, 0, 0, "x", 0, false); },
              "Metodo: ComandoImprimirTexto" + sufixo);
  EsperarErro([&] { d.etq.ImprimirBarras(orNormal, "F", 2, 2, 0, 0, "1", 10, becSIM); },
              "Metodo: ComandoImprimirBarras" + sufixo);
  EsperarErro([&] { d.etq.ImprimirLinha(0, 0, 1, 1); }, "Metodo: ComandoImprimirLinha" + sufixo);
  EsperarErro([&] { d.etq.ImprimirCaixa(0, 0, 1, 1, 1, 1); }, "Metodo: ComandoImprimirCaixa" + sufixo);
  EsperarErro([&] { d.etq.ImprimirImagem(1, 0, 0, "LOGO"); }, "Metodo: ComandoImprimirImagem" + sufixo);
  std::istringstream imagem("BM");
  EsperarErro([&] { d.etq.CarregarImagem(imagem, "LOGO", false, "BMP"); }, "Metodo: ComandoCarregarImagem" + sufixo);
  // An empty label still goes out: the base writer adds nothing to it.
  d.etq.Imprimir(1, 0);
  ASSERT_EQ(d.envios.size(), 1u);
  EXPECT_EQ(d.envios[0], "");
}

// Margin 20 moves column 90 to 110 in all five records, while the log still shows the 90 that was
// passed.
TEST(Driver, MarginMovesEveryHorizontalCoordinateButNotTheLog) {
  DriverCapturado d;
  d.GuardarLog();
  d.etq.MargemEsquerda(20);
  d.etq.ImprimirTexto(orNormal, 1, 1, 1, 20, 90, "X", 0, false);
  d.etq.ImprimirBarras(orNormal, "F", 2, 2, 50, 90, "1", 65, becSIM);
  d.etq.ImprimirLinha(10, 90, 50, 2);
  d.etq.ImprimirCaixa(10, 90, 50, 30, 2, 3);
  d.etq.ImprimirImagem(1, 10, 90, "logo");
  EXPECT_EQ(d.etq.ListaCmd()[0], "111100000200110X");
  EXPECT_EQ(d.etq.ListaCmd()[1],
            "1F220650050011"
            "01");
  EXPECT_EQ(d.etq.ListaCmd()[2], "1X1100000100110L050002");
  EXPECT_EQ(d.etq.ListaCmd()[3], "1X1100000100110B050030003002");
  EXPECT_EQ(d.etq.ListaCmd()[4], "1Y0100000100110LOGO");
  EXPECT_EQ(d.log[0],
            "- ImprimirTexto:  Orientacao:orNormal, Fonte:1, MultiplicadorH:1, MultiplicadorV:1, Vertical:20, "
            "Horizontal:90, Texto:X, SubFonte:0, ImprimirReverso:False");
}

TEST(Driver, LogLinesOfEachOperation) {
  DriverCapturado d;
  d.GuardarLog();
  d.etq.Modelo(TPexETQModelo::etqPpla);
  d.etq.IniciarEtiqueta();
  d.etq.ImprimirBarras(orNormal, TPexTipoCodBarra::barEAN13, 2, 2, 50, 90, "2000000000015", 65, becSIM);
  d.etq.ImprimirLinha(1, 2, 3, 4);
  d.etq.ImprimirCaixa(1, 2, 3, 4, 5, 6);
  d.etq.ImprimirImagem(1, 2, 3, "LOGO");
  d.etq.FinalizarEtiqueta(1, 600);
  d.etq.Imprimir(1, 600);
  d.etq.Desativar();
  // Eleven lines: model, opening, activation, four drawings, closing, Imprimir, the bytes sent and
  // deactivation.
  ASSERT_EQ(d.log.size(), 11u);
  EXPECT_EQ(d.log[0], "- SetModelo. etqPpla");
  EXPECT_EQ(d.log[1], "- IniciarEtiqueta");
  EXPECT_TRUE(
      std::regex_match(d.log[2], std::regex("\r\n-{80}\r\nATIVAR - \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3}"
                                            " - Modelo: PPLA - Porta: USB - Device: .*\r\n-{80}\r\n")))
      << d.log[2];
  EXPECT_EQ(d.log[3],
            "- ImprimirBarras:  Orientacao:orNormal, TipoBarras:F, LarguraBarraLarga:2, LarguraBarraFina:2, "
            "Vertical:50, Horizontal:90, Texto:2000000000015, AlturaCodBarras:65, ExibeCodigo:becSIM");
  EXPECT_EQ(d.log[4], "- ImprimirLinha:  Vertical:1, Horizontal:2, Largura:3, Altura:4");
  EXPECT_EQ(d.log[5],
            "- ImprimirCaixa:  Vertical:1, Horizontal:2, Largura:3, Altura:4, EspessuraVertical:5, "
            "EspessuraHorizontal:6");
  EXPECT_EQ(d.log[6], "- ImprimirImagem:  MultiplicadorImagem:1, Vertical:2, Horizontal:3, NomeImagem:LOGO");
  EXPECT_EQ(d.log[7], "- FinalizarEtiqueta: Copias:1, AvancoEtq:600");
  EXPECT_EQ(d.log[8], "- Imprimir. Copias:1, AvancoEtq:600");
  EXPECT_EQ(d.log[9].rfind("[STX]L[CR][STX]m[CR][STX]Q[CR]H10[CR]D11[CR]1F22", 0), 0u) << d.log[9];
  EXPECT_EQ(d.log[9].substr(d.log[9].size() - 10), "[STX]Q[CR]");
  EXPECT_EQ(d.log[10], "DESATIVAR");
}

TEST(Driver, LogTranslatesBytes) {
  DriverCapturado d;
  d.GuardarLog();
  // With true, STX, CR, NUL and ESC are named, other non-printing bytes such as 0x04, 0x7F and
  // 0xE9 appear as decimal values in brackets, and printable bytes pass.
  d.etq.GravarLog(AnsiString("\x02L\r", 3), true);
  d.etq.GravarLog(AnsiString("\x00\x04\x1b~\x7f\xe9", 6), true);
  // With false, control bytes stay as they are.
  d.etq.GravarLog("\x02L", false);
  d.etq.GravarLog("A\xC7\xDA", false);  // Windows-1252 in, UTF-8 out
  ASSERT_EQ(d.log.size(), 4u);
  EXPECT_EQ(d.log[0], "[STX]L[CR]");
  EXPECT_EQ(d.log[1], "[NUL][4][ESC]~[127][233]");
  EXPECT_EQ(d.log[2], "\x02L");
  EXPECT_EQ(d.log[3], "AÇÚ");
}

// Each file line starts with "--", the day and month and the time to milliseconds, and ends in CR
// LF. A handler that sets tratado keeps the line out of the file; one that leaves it false does
// not.
TEST(Driver, LogFileLinesUnlessTheHandlerTookThem) {
  PastaTemporaria pasta;
  const fs::path arquivo = pasta / "etq.log";
  DriverCapturado d;
  d.etq.ArqLOG(arquivo.string());
  d.etq.GravarLog("primeira", false);
  bool tratar = false;
  d.etq.OnGravarLog([&](const std::string&, bool& tratado) { tratado = tratar; });
  d.etq.GravarLog("segunda", false);
  tratar = true;
  d.etq.GravarLog("terceira", false);
  const std::string conteudo = LerArquivo(arquivo);
  EXPECT_TRUE(std::regex_match(conteudo, std::regex("(-- \\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} (primeira|segunda)"
                                                    "\r\n){2}")))
      << conteudo;
  EXPECT_EQ(conteudo.find("terceira"), std::string::npos);
  // A log file that cannot be written does not stop the driver.
  d.etq.OnGravarLog(nullptr);
  d.etq.ArqLOG((pasta / "sem-pasta" / "etq.log").string());
  // The unwritable log path is skipped without an error, so Imprimir still runs.
  EXPECT_NO_THROW(d.etq.Imprimir(1, 0));
}

TEST(Driver, ImageFromAFile) {
  PastaTemporaria pasta;
  const fs::path arquivo = pasta / "logo-2.pcx";
  const std::string pcx = etq_teste::Pcx();
  std::ofstream(arquivo, std::ios::binary) << pcx;
  DriverCapturado d;
  d.GuardarLog();
  // The type comes from the file extension and the name becomes LOGO2; flipped makes the letter P.
  // Loading from a file sends at once without passing through the list, so the list and framing
  // stay empty.
  d.etq.CarregarImagem(arquivo.string(), "logo-2", true);
  ASSERT_EQ(d.envios.size(), 1u);
  EXPECT_EQ(d.envios[0], "\x02IAPLOGO2\r" + pcx);
  EXPECT_EQ(d.etq.ListaCmd().Count(), 0);
  EXPECT_FALSE(d.etq.EtqInicializada());
  EXPECT_EQ(d.log[0], "- CarregarImagem:  AStream.Size: " + std::to_string(pcx.size()) +
                          ", NomeImagem: logo-2, Flipped: True, Tipo: .pcx");
  EsperarErro([&] { d.etq.CarregarImagem((pasta / "nada.bmp").string(), "x", false); },
              "Arquivo " + (pasta / "nada.bmp").string() + " não encontrado");
}

TEST(Driver, ImageFromAFileReadsOnlyBoundedRegularFiles) {
  PastaTemporaria pasta;
  // A Datamax image: PPLA sends it whole, as read.
  const fs::path grande = pasta / "grande.img";
  // PCX bytes in an .img file: that type is sent unchecked, so the zero-padded file is still
  // accepted.
  std::ofstream(grande, std::ios::binary) << etq_teste::Pcx();
  fs::resize_file(grande, TPexETQ::kTamanhoMaximoImagem + 1);

  DriverCapturado d;
#ifndef _WIN32
  // A FIFO would block forever and /dev/zero never ends.
  const fs::path fifo = pasta / "logo.pcx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path atalho = pasta / "atalho.pcx";
  fs::create_symlink("/dev/zero", atalho);
  // The symbolic link is refused just as its target is, so the check follows links.
  for (const fs::path& p : {fifo, fs::path("/dev/zero"), atalho})
    EsperarErro([&] { d.etq.CarregarImagem(p.string(), "x", false); },
                "Arquivo " + p.string() + " não é um arquivo comum");
#endif
  EsperarErro([&] { d.etq.CarregarImagem(grande.string(), "x", false); },
              "Arquivo " + grande.string() + " maior que 16 MB");
  fs::resize_file(grande, TPexETQ::kTamanhoMaximoImagem);
  EXPECT_TRUE(d.envios.empty());
  d.etq.CarregarImagem(grande.string(), "x", false);  // the bound itself is accepted
  ASSERT_EQ(d.envios.size(), 1u);
  // Six header bytes, STX I A i X CR, plus the whole file.
  EXPECT_EQ(d.envios[0].size(), 6 + TPexETQ::kTamanhoMaximoImagem);
}

// The writers write straight into the bytes that go to the port, in the
// language's line ends: what is sent is the list's entries joined with CR LF
// and passed through the writer's TratarComandoAntesDeEnviar, as the list
// shows them, for every language, with texts drawn before the opening
// (inserted ahead of them), reversed texts, every kind of field and refused
// calls in between.
TEST(Driver, BytesSentAreTheListLineFixedByTheWriter) {
  const TPexETQModelo modelos[] = {TPexETQModelo::etqPpla, TPexETQModelo::etqZPLII, TPexETQModelo::etqEpl2};
  for (const TPexETQModelo modelo : modelos) {
    SCOPED_TRACE(NomeMembro(modelo));
    DriverCapturado d(modelo);
    d.etq.MargemEsquerda(7);
    d.etq.ImprimirTexto(orNormal, 1, 1, 1, 5, 10, "antes da abertura", 0, false);
    for (int etiqueta = 0; etiqueta < 3; ++etiqueta) {
      d.etq.IniciarEtiqueta();
      // Backslash, quote, caret and tilde are special in other languages, and CR LF and STX must
      // not end the record. Only the second label's text is reversed, so the attribute turns on
      // and back off.
      d.etq.ImprimirTexto(orNormal, 2, 1, 1, 20, 90 + etiqueta, "a\\b\"c^d~e\r\nf\x02g", 0, etiqueta == 1);
      d.etq.ImprimirTexto(TPexETQOrientacao::or90, 3, 2, 2, 30, 90, "AÇÚCAR € 5", 0, false);
      d.etq.ImprimirBarras(orNormal, TPexTipoCodBarra::barEAN13, 2, 2, 50, 90, "2000000000015", 65, becSIM);
      // A refused call in the middle of a label must leave no trace in the list.
      EXPECT_THROW(d.etq.ImprimirTexto(orNormal, "!", 1, 1, 20, 90, "recusado", 0, false), EPexETQ);
      d.etq.ImprimirLinha(10, 20, 50, 2);
      d.etq.ImprimirCaixa(10, 20, 50, 30, 2, 3);
      d.etq.ImprimirImagem(1, 10, 20, "logo");
      d.etq.FinalizarEtiqueta(2, 100);
    }
    AnsiString lista;
    for (int i = 0; i < d.etq.ListaCmd().Count(); ++i) lista += d.etq.ListaCmd()[i] + "\r\n";
    // Imprimir appends the writer's memory clearing after the last label.
    lista += d.etq.ETQ().ComandoLimparMemoria() + "\r\n";
    d.etq.Imprimir(1, 0);
    ASSERT_EQ(d.envios.size(), 1u);
    EXPECT_EQ(d.envios[0], d.etq.ETQ().TratarComandoAntesDeEnviar(lista));
  }
}

// Commands gathered while inactive and the model then changed go out in the
// new language's line ends, as when the list was fixed only at send time.
TEST(Driver, ModelChangedWithCommandsInTheListRewritesTheirLineEnds) {
  DriverCapturado d(TPexETQModelo::etqPpla);
  d.etq.ImprimirTexto(orNormal, 1, 1, 1, 20, 90, "R", 0, true);
  d.etq.Modelo(TPexETQModelo::etqZPLII);
  // The PPLA record and its reverse prefix stay in the list as written.
  EXPECT_EQ(d.etq.ListaCmd()[0], "A5\r\n111100000200090R");
  d.etq.Imprimir(1, 0);
  ASSERT_EQ(d.envios.size(), 1u);
  // The ZPL opening and closing wrap the earlier PPLA record, and the whole send keeps CR LF.
  EXPECT_EQ(d.envios[0], "^XA\r\n^MCY\r\n~SD10\r\n^PON\r\nA5\r\n111100000200090R\r\n^PQ1\r\n^XZ\r\n^MCY\r\n");
}
