// Control ids of the Options dialog (template 102); read by the resource compiler too.
#pragma once

#define IDC_OPTIONS_PROXY_ADDRESS 1001
#define IDC_OPTIONS_UIN 1002
#define IDC_OPTIONS_PASSWORD 1003
#define IDC_OPTIONS_HOST 1004
#define IDC_OPTIONS_PORT 1005
#define IDC_OPTIONS_PROXY_PORT 1007
#define IDC_OPTIONS_USE_PROXY 1000
#define IDC_OPTIONS_CANCEL 1009
#define IDC_OPTIONS_SAVE 1010
