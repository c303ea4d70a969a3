// Resource and control identifiers shared by the program's code and its resource script.
#pragma once

#define IDI_APP 1            // icon group: nine PNG sizes, 16 to 256 pixels
#define IDD_MAIN 100         // the main dialog template

#define IDC_LOGO 109
#define IDC_TITLE 110
#define IDC_SUBTITLE 111
#define IDC_MODE_REGION 120
#define IDC_MODE_IDENT 121
#define IDC_RA_LABEL 130
#define IDC_DEC_LABEL 131
#define IDC_RADIUS_LABEL 132
#define IDC_RA_EDIT 133
#define IDC_DEC_EDIT 134
#define IDC_RADIUS_EDIT 135
#define IDC_IDENT_LABEL 136
#define IDC_IDENT_EDIT 137
#define IDC_SEARCH 140
#define IDC_STATUS 141
#define IDC_RESULTS 142
#define IDC_DETAILS 143
#define IDC_SEARCH_NEARBY 144
#define IDC_COPY_TABLE 145
#define IDC_FOOTER 146

#include "catalog/catalog_resource.h"  // IDR_CATALOG
