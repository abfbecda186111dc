// The system's count of the bytes a TCP peer acknowledged, apart from the
// TCP back end: the kernel's header that has it clashes with the C library's,
// which Asio includes.
#include <sys/socket.h>
#include <netinet/in.h>
#include <linux/tcp.h>

#include "etq/ports/PexPortas.h"

namespace etq::portas {

std::optional<std::uint64_t> BytesConfirmadosTCP(int socket) {
  tcp_info info{};
  socklen_t tamanho = sizeof info;
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0 ||
      tamanho < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked)
    return std::nullopt;
  // The connection's SYN counts as one.
  return info.tcpi_bytes_acked > 0 ? info.tcpi_bytes_acked - 1 : 0;
}

}  // namespace etq::portas
