// The system's view of a TCP connection's sending, apart from the TCP back
// end: the kernel's header that has it clashes with the C library's, which
// Asio includes.
#include <sys/socket.h>
#include <netinet/in.h>
#include <linux/tcp.h>

#include <cstddef>

#include "etq/ports/PexPortas.h"

namespace etq::portas {
namespace {
// The kernel's connection states, not in its user headers.
constexpr std::uint8_t kFinWait2 = 5, kTimeWait = 6;
}  // namespace

std::optional<EstadoEnvioTCP> LerEstadoEnvioTCP(int socket) {
  tcp_info info{};
  socklen_t tamanho = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0 ||
      tamanho < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
    return std::nullopt;
  EstadoEnvioTCP estado;
  // The connection's SYN counts as one; our FIN, once acknowledged, as one
  // more, which the caller's own count of bytes written leaves out.
  estado.confirmados = info.tcpi_bytes_acked > 0 ? info.tcpi_bytes_acked - 1 : 0;
  estado.fimConfirmado = info.tcpi_state == kFinWait2 || info.tcpi_state == kTimeWait;
  if (tamanho >= offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) estado.janela = info.tcpi_snd_wnd;
  return estado;
}

}  // namespace etq::portas
