// etq --preview --arquivo: a raw printer file, its language recognised from
// the bytes or given, on the stock and at the resolution asked for.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Result of one run of the tool. status is the exit code, or -1 when the process did not exit
// normally. erros is everything it wrote to standard error.
struct Rodada {
  int status = -1;
  std::string erros;
};

class PreviaArquivo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the process id, so separate test processes do not share files. It
    // is emptied first in case an earlier run left it behind.
    pasta_ = fs::temp_directory_path() / ("etq-previa-arquivo-" + std::to_string(::getpid()));
    fs::remove_all(pasta_);
    fs::create_directories(pasta_);
  }
  void TearDown() override { fs::remove_all(pasta_); }

  // Writes bytes to job.prn and runs the tool through the shell: --preview into png and --arquivo
  // on that file. Standard error goes to a file that is read back afterwards. opcoes is appended
  // unquoted, so it may hold several options. png is removed first, so pictures from an earlier
  // call in the same test cannot be counted.
  Rodada Rodar(const std::string& bytes, const std::string& opcoes) {
    std::ofstream(pasta_ / "job.prn", std::ios::binary) << bytes;
    fs::remove_all(pasta_ / "png");
    // Each path is wrapped in single quotes for the shell. ETQ_TOOL is the tool's path, taken as a
    // macro.
    const std::string comando = std::string("'") + ETQ_TOOL + "' --preview '" + (pasta_ / "png").string() +
                                "' --arquivo '" + (pasta_ / "job.prn").string() + "' " + opcoes + " 2>'" +
                                (pasta_ / "erros").string() + "'";
    const int status = std::system(comando.c_str());
    std::ifstream f(pasta_ / "erros");
    // std::system returns a wait status, and WIFEXITED/WEXITSTATUS extract the exit code from it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(f), {})};
  }

  // Width and height of a PNG, from its header.
  std::pair<int, int> Tamanho(const std::string& png) {
    std::ifstream f(pasta_ / "png" / png, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type (8 bytes), then
    // width and height as 4-byte big-endian numbers at offsets 16 and 20.
    std::string h(24, '\0');
    f.read(h.data(), 24);
    // Assembles the four bytes at i, most significant first. For example, bytes 00 00 02 4F give
    // 0x24F = 591.
    auto be = [&](int i) {
      return static_cast<unsigned char>(h[i]) << 24 | static_cast<unsigned char>(h[i + 1]) << 16 |
             static_cast<unsigned char>(h[i + 2]) << 8 | static_cast<unsigned char>(h[i + 3]);
    };
    return {be(16), be(20)};
  }

  fs::path pasta_;
};

}  // namespace

// Each language's sample should give exactly its number of pictures. PPLA's sample asks for two
// with Q0002, the others for one.
TEST_F(PreviaArquivo, EachLanguageIsRecognisedFromItsBytes) {
  const struct {
    std::string bytes;
    int etiquetas;
  } casos[] = {
      {"\x02L\r121100000200020PPLA\rQ0002\rE\r", 2},
      {"\r\nN\nA20,20,0,3,1,1,N,\"EPL2\"\nP1\n", 1},
      {"^XA^FO20,20^ADN,18,10^FDZPL^FS^XZ", 1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bytes);
    const Rodada r = Rodar(c.bytes, "");
    EXPECT_EQ(r.status, 0) << r.erros;
    EXPECT_EQ(r.erros, "");
    // Pictures are named label-0001.png onward. Building the name as "label-000" + i holds only
    // while i stays below 10, as it does here.
    for (int i = 1; i <= c.etiquetas; ++i)
      EXPECT_TRUE(fs::exists(pasta_ / "png" / ("label-000" + std::to_string(i) + ".png")));
    // The name after the last one must not exist, which pins the count exactly.
    EXPECT_FALSE(fs::exists(pasta_ / "png" / ("label-000" + std::to_string(c.etiquetas + 1) + ".png")));
  }
}

TEST_F(PreviaArquivo, TheLanguageStockAndResolutionAsked) {
  // EPL2 bytes read as ZPL hold no ZPL command at all: nothing drawn, and
  // the finding says why.
  Rodada r = Rodar("N\nA20,20,0,3,1,1,N,\"EPL2\"\nP1\n", "--linguagem zpl");
  // Status 3 comes with a reported finding, here that nothing was printed at all.
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.erros.find("nenhuma etiqueta impressa"), std::string::npos) << r.erros;
  EXPECT_FALSE(fs::exists(pasta_ / "png" / "label-0001.png"));

  r = Rodar("N\nA20,20,0,3,1,1,N,\"EPL2\"\nP1\n", "--linguagem epl2 --etiqueta 50x30 --dpi 300");
  EXPECT_EQ(r.status, 0) << r.erros;
  // A 50x30 mm stock at 300 dpi gives 50 × 300 / 25.4 = 590.55, which rounds to 591 dots, and 30 ×
  // 300 / 25.4 = 354.33, which rounds to 354.
  EXPECT_EQ(Tamanho("label-0001.png"), std::make_pair(591, 354));

  // The drawn EAN-13 for "2000000000016" reads with a different last digit. That reading is
  // reported as a finding, with status 3.
  r = Rodar("N\nB20,20,0,E30,2,2,60,B,\"2000000000016\"\nP1\n", "");
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.erros.find("é lido como \"2000000000015\""), std::string::npos) << r.erros;
}

// A script's job big enough to be written in many pages reaches the preview
// as those pages: its pictures and findings are those of the bytes it sends.
TEST_F(PreviaArquivo, AScriptsManyPageJobPreviewsAsTheBytesItPrints) {
  // Porta names a file, so running the script leaves its bytes in job.txt. It prints 1500 labels
  // with distinct EAN-13 codes plus one last label, 1501 in all.
  std::string script = "Modelo = etqPpla\nPorta = " + (pasta_ / "job.txt").string() + "\n";
  for (int i = 0; i < 1500; ++i)
    script += "IniciarEtiqueta\nImprimirTexto orNormal 1 1 1 1 90 \"ETIQUETA " + std::to_string(i) +
              " COM UM TEXTO LONGO O BASTANTE PARA PAGINAS\" 0 False\nImprimirBarras orNormal barEAN13 2 2 50 90 \"" +
              std::to_string(789000000000LL + i) + "\" 65 becSIM\nFinalizarEtiqueta 1 0\n";
  // One code that does not read as printed: a finding.
  script += "IniciarEtiqueta\nImprimirBarras orNormal barEAN13 2 2 50 90 \"2000000000016\" 65 becSIM\nImprimir 1 0\n";
  std::ofstream(pasta_ / "job.etq", std::ios::binary) << script;
  const std::string etq = std::string("'") + ETQ_TOOL + "' ";
  ASSERT_EQ(std::system((etq + "'" + (pasta_ / "job.etq").string() + "' >/dev/null").c_str()), 0);
  // The job must exceed 128 KiB to be a many-page one; otherwise the comparison below would prove
  // nothing about pages.
  ASSERT_GT(fs::file_size(pasta_ / "job.txt"), 128u * 1024);

  // Previews into its own subfolder of pasta_, with standard error kept in "<pasta>.erros", and
  // decodes the status as Rodar does.
  auto prever = [&](const std::string& pasta, const std::string& entrada) {
    const int status = std::system((etq + "--preview '" + (pasta_ / pasta).string() + "' " + entrada + " 2>'" +
                                    (pasta_ / (pasta + ".erros")).string() + "'")
                                       .c_str());
    std::ifstream f(pasta_ / (pasta + ".erros"));
    return Rodada{WIFEXITED(status) ? WEXITSTATUS(status) : -1, std::string(std::istreambuf_iterator<char>(f), {})};
  };
  const Rodada doScript = prever("script", "'" + (pasta_ / "job.etq").string() + "'");
  const Rodada dosBytes = prever("bytes", "--arquivo '" + (pasta_ / "job.txt").string() + "'");
  EXPECT_EQ(doScript.status, 3);
  EXPECT_EQ(dosBytes.status, 3);
  EXPECT_NE(doScript.erros.find("2000000000015"), std::string::npos) << doScript.erros;
  // The same findings, in the same order, whether the preview comes from the script or from its
  // bytes.
  EXPECT_EQ(doScript.erros, dosBytes.erros);
  auto conteudo = [](const fs::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  int pngs = 0;
  // Every picture made from the bytes must have a byte-identical twin, under the same name, among
  // the script's pictures.
  for (const auto& f : fs::directory_iterator(pasta_ / "bytes")) {
    SCOPED_TRACE(f.path().filename().string());
    EXPECT_EQ(conteudo(pasta_ / "script" / f.path().filename()), conteudo(f.path()));
    ++pngs;
  }
  // One picture per label: 1500 plus the last one.
  EXPECT_EQ(pngs, 1501);
  EXPECT_FALSE(fs::exists(pasta_ / "script" / "label-1502.png"));
}

// Each bad command line or missing input file must end with exit code 2. Standard error is
// discarded because only the code is checked.
TEST_F(PreviaArquivo, BadCommandLinesAndMissingFiles) {
  const auto rodar = [&](const std::string& argumentos) {
    const int status = std::system((std::string("'") + ETQ_TOOL + "' " + argumentos + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string png = (pasta_ / "png").string();
  EXPECT_EQ(rodar("--preview " + png + " --arquivo " + (pasta_ / "nao-existe.prn").string()), 2);
  EXPECT_EQ(rodar("--arquivo x.prn"), 2);  // --arquivo needs --preview
  EXPECT_EQ(rodar("--preview " + png + " --arquivo x.prn --linguagem dpl"), 2);
  EXPECT_EQ(rodar("--preview " + png + " --arquivo x.prn --dpi 0"), 2);
  EXPECT_EQ(rodar("--impressora-virtual 70000 " + png), 2);
}
