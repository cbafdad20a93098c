/*
 * Builds the software help dialog: a row of buttons above a tab that holds a text browser. Each
 * activation returns to the help tab and loads readme.htm from the program folder, or shows a
 * not-found line with the escaped path. The buttons open the maker's web address, or the daily tip
 * or about form through FormRegistry, and link clicks in the page are routed by linkClicked.
 */
#include "tf_rjbz.h"

#include "apppaths.h"
#include "errors.h"
#include "formregistry.h"
#include "services/productinfo.h"
#include "smallforms.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TF_Rjbz::TF_Rjbz(QWidget *parent)
    : FormDialog(parent)
{
    setObjectName(u"TF_Rjbz"_s);
    setWindowTitle(u"软件帮助"_s);
    resize(974, 568);

    auto button = [](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption);
        b->setObjectName(name);
        b->setMinimumSize(96, 30);
        return b;
    };
    btn_Jszc = button(u"btn_Jszc"_s, u"技术支持"_s);
    btn_Mryt = button(u"btn_Mryt"_s, u"每日一贴"_s);
    btn_About = button(u"btn_About"_s, u"关于软件"_s);
    btn_Exit1 = button(u"btn_Exit1"_s, u"退出"_s);

    auto *bar = new QHBoxLayout;
    bar->addWidget(btn_Jszc);
    bar->addWidget(btn_Mryt);
    bar->addWidget(btn_About);
    bar->addStretch();
    bar->addWidget(btn_Exit1);

    cxPage = new QTabWidget;
    cxPage->setObjectName(u"cxPage"_s);
    cxTab1 = new QWidget;
    cxTab1->setObjectName(u"cxTab1"_s);
    Web1 = new QTextBrowser;
    Web1->setObjectName(u"Web1"_s);
    // Links are followed here: places in the page move the page, addresses
    // go to the desktop's browser.
    Web1->setOpenLinks(false);
    auto *tabLayout = new QVBoxLayout(cxTab1);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(Web1);
    cxPage->addTab(cxTab1, u"在线帮助"_s);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(cxPage, 1);

    connect(btn_Jszc, &QPushButton::clicked, this, [this] { Errors::guard([&] { btn_JszcClick(); }); });
    connect(btn_Mryt, &QPushButton::clicked, this, [this] { Errors::guard([&] { btn_MrytClick(); }); });
    connect(btn_About, &QPushButton::clicked, this, [this] { Errors::guard([&] { btn_AboutClick(); }); });
    connect(btn_Exit1, &QPushButton::clicked, this, &TF_Rjbz::reject);
    connect(Web1, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { Errors::guard([&] { linkClicked(url); }); });
}

void TF_Rjbz::formActivate()
{
    cxPage->setCurrentWidget(cxTab1);
    const QString page = AppPaths::path(u"readme.htm"_s);
    // Only an existing regular file is loaded; a missing file, or a folder with that name, gives
    // the message instead.
    if (QFileInfo(page).isFile()) {
        Web1->setSource(QUrl::fromLocalFile(page));
    } else {
        // The path is HTML-escaped because setHtml would otherwise read characters such as < or &
        // in it as markup.
        Web1->setHtml(u"<p>找不到帮助文件：%1</p>"_s.arg(page.toHtmlEscaped()));
    }
}

void TF_Rjbz::btn_JszcClick()
{
    Shell::openUrl(QUrl(ProductInfo::text(ProductInfo::Text::MakerWebAddress)));
}

void TF_Rjbz::btn_MrytClick()
{
    FormRegistry::instance().open(u"TF_Mryt"_s);
}

void TF_Rjbz::btn_AboutClick()
{
    FormRegistry::instance().open(u"TF_About"_s);
}

void TF_Rjbz::linkClicked(const QUrl &url)
{
    // Relative links are resolved against the page on screen: for example, a link "#sec2" clicked
    // on readme.htm becomes readme.htm#sec2.
    const QUrl target = Web1->source().resolved(url);
    const QUrl page = Web1->source().adjusted(QUrl::RemoveFragment);
    // Only a local link to the same page, compared without its fragment, scrolls inside the
    // browser; links to other local files and all web addresses go to Shell::openUrl.
    if (target.isLocalFile() && target.adjusted(QUrl::RemoveFragment) == page) {
        Web1->scrollToAnchor(target.fragment());
        return;
    }
    Shell::openUrl(target);
}
