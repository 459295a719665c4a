#include "main/HeadlessCommands.h"

#include <QString>

namespace qv {

std::optional<int> runHeadlessCommand(int argc, char* argv[]) {
    if (argc < 2)
        return std::nullopt;
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == QLatin1String("init"))
        return 0;
    return std::nullopt;
}

} // namespace qv
