// Publishing a page with the command-line FTP client.
#include "frmmain.h"

namespace vellaro {

void frmMain::UploadPage() {
    // Filled in by the FTP publishing code.
}

void frmMain::mnupPageUploadFTP_Click() {
    // Filled in by the FTP publishing code.
}

} // namespace vellaro
