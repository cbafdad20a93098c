#pragma once

#include <QString>

// The process-wide state every form reads: who is working in which account
// set, the company data, the system parameters as the forms use them, the
// backup settings, the two price-display rights with the sales print
// templates that follow from them, and the hand-over values through which
// forms pass keys, modes and results to each other. Also the right check,
// the operation log and the shared yes/no test of stored flags.
//
// Parameters are held as the text of their column (Db::valueText): flags
// stored 1/0 read "1"/"0" and are tested with isTrue; coded values are
// compared with "0", "1", "2". Only the two decimal counts are integers.
namespace Session {

struct State
{
    // Login state: written only by a successful login.
    QString curOperatorName;    // jxc_admin.a_name; owner of scratch lines and work rows
    QString curRoleSN;          // jxc_admin.r_sn
    QString curDbFileName;      // the account set's database file (catalogue entry)
    QString curAccountSetName;  // name chosen at login; loadSettings never changes it
    QString localIP;

    // Company data (first row of jxc_company).
    QString companyName;        // c_name
    QString companyTele;        // c_tele
    QString companyAddress;     // c_address
    QString companyShortName;   // c_jc

    // System parameters (the single row of jxc_xtcs), in load order.
    QString paramPurchasePriceSource;      // cs_cgdj: "0" average cost, "1" last purchase, "2" preset
    QString paramSalePriceSource;          // cs_xsdj: "0" preset, "1" customer's last price
    QString paramAllowSalePriceEdit;       // cs_xgdj (flag)
    QString paramAllowZeroStockIssue;      // cs_kc (flag)
    QString paramAutoGoodsSN;              // cs_spbh (flag)
    QString paramSearchOnEnter;            // cs_hcj (flag)
    QString paramReturnSupplierGoodsOnly;  // cs_ct (flag)
    QString paramReturnCustomerGoodsOnly;  // cs_xt (flag)
    QString paramReviewOnSave;             // cs_shdj (flag)
    QString paramShowReminders;            // cs_tx (flag)
    QString paramShowDailyTip;             // cs_mryt (flag)
    QString paramDocDateSource;            // cs_djrq: "0" today, "1" last document's date
    QString paramPrintLineOrder;           // cs_dysx: "0" entry, "1" goods code, "2" goods name
    QString paramWarnPrepayShort;          // cs_cs001 (flag)
    QString paramHideCurrencySign;         // cs_cs003 (flag)
    QString paramLevelPrices;              // cs_cs013 (flag)
    QString paramSaleTimeStamp;            // cs_cs014 (flag)
    QString paramNoPrintBeforeSave;        // cs_bcqdy (flag)
    QString paramPrintOnSave;              // cs_djzddy (flag)
    QString paramPickOnDoubleClick;        // cs_tmzdsc (flag)
    QString paramRoundTotals;              // cs_zjews (flag)
    QString paramTotalDecimals;            // cs_jews; "2" when stored empty
    int paramMoneyDecimals = 2;            // cs_xsws
    int paramQtyDecimals = 2;              // cs_cbjs
    QString paramPinyinGoodsSN;            // cs_pyjm (flag)
    QString paramShowGoodsNote;            // cs_possk (flag)
    QString paramUseColour;                // cs_ys (flag)
    QString paramUseShelf;                 // cs_huojia (flag)
    QString paramUseOrigin;                // cs_chandi (flag)
    QString paramDiscountBalance;          // cs_xsjgts: "0" spread over lines, "1" discount goods line
    QString paramDefaultSettlement;        // cs_activatets: "0" at paid amount, "1" rest to account
    QString paramShowCustomerHistory;      // cs_activate (flag)
    QString paramShowSupplierHistory;      // cs_employ (flag)
    QString paramScanPay;                  // cs_wxzf (flag)
    QString paramMerchantId;               // cs_mchid
    QString paramMerchantKey;              // cs_key
    QString paramPurchasePaidDefault;      // cs_cgje: "0" amount due, "1" zero
    QString paramSalePaidDefault;          // cs_xsje: "0" amount due, "1" zero
    QString paramAuxUnits;                 // cs_fzdw (flag)
    QString paramDiscounts;                // cs_jhzk (flag)
    QString paramMinDiscount;              // cs_zdzk: lowest sale discount rate (1 = none)

    // Rights and print templates, derived after the parameters.
    QString rightShowCost;           // "1"/"0": qtcz 12 (显示商品成本价)
    QString rightShowSalePrice;      // "1"/"0": qtcz 13 (显示商品销售价)
    QString saleTemplateFile;        // "spxs.fr3", or "spxs4.fr3" without rightShowSalePrice
    QString saleReturnTemplateFile;  // "xsth.fr3", or "xsth4.fr3" without rightShowSalePrice

    // Backup settings (first row of jxc_backup).
    int backupIntervalHours = 0;  // back_sj
    QString backupAuto;           // back_auto: "1" when set, else the stored text
    QString backupOnExit;         // back_exit: "1" when set, else the stored text
};

// The one State of the process. Tests set fields directly.
State &state();

// Process-wide texts through which a form tells the dialog it opens who
// opened it, in which mode, for which key, and through which the dialog
// answers. All start empty; an opener sets a value just before showing the
// dialog and clears it after.
//
// No field is added here: a dialog takes what it needs as parameters (its
// opener, too, through FormRegistry::open's prepare) and returns a typed
// result, and a book command returns its outcome. Forms keep a field only
// where a window reads it after another window closed and no parameter can
// carry it.
struct HandOver
{
    QString lookupCaller;
    QString selSupplierSN;
    QString selGoodsSN;
    QString docPage;
    // The customer the reminders' panel chose last: its later openings
    // filter by it without clearing it.
    QString selCustomerSN;
    QString detailGoodsSN;
    QString passValue;
    QString returnDocNumber;
    QString pictureFile;
    QString payDocNumber;
    QString dialogValue;
    QString dateDialogCaller;
    QString layoutEditing;
    // Set by the closing handlers of document windows and pickers: false
    // after the user chose Cancel at the unsaved-document question.
    bool closeAllowed = true;
};

HandOver &handOver();

// Maker and product texts (see productinfo.h) as the forms name them.
struct ProductTexts
{
    QString makerWebAddress;
    QString makerTelephone;
    QString makerCompanyName;
    QString makerBrandSoftware;
    QString makerBrand;
    QString versionText;
};
// Fills productTexts() from ProductInfo; the splash window runs it once.
void initProductInfo();
const ProductTexts &productTexts();

// Reloads company data, parameters, rights, template names and backup
// settings from the open account set. The login state is left untouched.
// A parameter column missing from jxc_xtcs (a database not yet upgraded)
// keeps its earlier value.
void loadSettings();

// True when the current role's right string (column of jxc_role: cggl,
// xsgl, kcgl, tjgl, wlzk, qtcz) holds "1" at the 1-based position. A
// missing role, a NULL string and a position past the end are denied; no
// role is exempt (role "100001" holds its rights through its strings).
bool hasRight(const QString &column, int position);
// The same for the role of the named operator.
bool hasOperatorRight(const QString &column, int position, const QString &operatorName);

// Appends a jxc_log row (time from the Clock, curOperatorName, note) inside
// the caller's transaction; throws DbError (Usage) when none is open.
void writeLog(const QString &note);

// The shared test of stored flags: false for exactly "", "0" and "False";
// true for any other text ("1", "-1", "True", "false", ...).
bool isTrue(const QString &text);

} // namespace Session
