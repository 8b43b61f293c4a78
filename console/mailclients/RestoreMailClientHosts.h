#pragma once
// The console's shutdown walk over the registry image: for each kind of mail program, every
// user saved under Services\Applications\<name>\Users with a "POP Host" is handed to the
// adapter's RestorePopHost. Adapters never change a mail program's settings, so the walk reads
// only; it is the console's ConfigurationHooks::restoreMailClientHosts.

namespace qv::console {

void RestoreMailClientHosts();

} // namespace qv::console
