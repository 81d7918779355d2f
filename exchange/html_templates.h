// The exact texts of the HTML export: the pieces of the SVG document and the host page, as
// templates. Each "%s", "%d" or "%i" takes the next value in order and "%%" is a percent sign
// (FillHtmlTemplate); nothing else is written between them, so these texts are the files'
// bytes. Transcribed once; change them only together with the viewer in exchange/web.
#pragma once

#include <string_view>

namespace html_templates {

inline constexpr std::string_view kSvgHeader =
    R"~(<?xml version="1.0" encoding="UTF-8" standalone="no"?>)~"
    R"~(<!DOCTYPE svg PUBLIC "-//W3C//DTD SVG 1.0//EN"  "http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd">)~"
    R"~(<?AdobeSVGViewer save="snapshot"?>)~"
    R"~(<svg id="mysvgroot" width="100%" height="100%" viewBox="0 0 1000 600" onload="init(evt);")~"
    R"~( xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink")~"
    R"~( preserveAspectRatio="xMidYMid meet">)~"
    R"~(<defs>)~";

// (page number, main font, first text, second text)
inline constexpr std::string_view kPageTitle =
    R"~(<g id="pagetitle%d" stroke="#8899aa" fill="#8899aa" font-family="%s" font-weight="normal" font-size="16"><text>%s%s</text></g>)~";
// (page number, second font, thumbnail title)
inline constexpr std::string_view kThumbTitle =
    R"~(<g id="thumbtitle%d" stroke="#113377" fill="#113377" font-family="%s" font-weight="normal" font-size="12"><text>%s</text></g>)~";
// (1-based position among all attachments, main font, name)
inline constexpr std::string_view kAttachment =
    R"~(<g id="attach%d" stroke="#113377" fill="#113377" font-family="%s" font-weight="normal" font-size="20"><text>%s</text></g>)~";
// (main font, title)
inline constexpr std::string_view kProjectTitle =
    R"~(<g id="projtitle" stroke="white" fill="white" font-family="%s" font-weight="normal" font-size="20"><text>%s</text></g>)~";
// (second font, normal view text, second font, slide sorter text)
inline constexpr std::string_view kViewTabs =
    R"~(<g id="normalviewtext" stroke="white" fill="white" font-family="%s" font-weight="normal" font-size="12"><text id="normalviewtexttag" text-decoration="none">%s</text></g>)~"
    R"~(<g id="slidesorterviewtext" stroke="white" fill="white" font-family="%s" font-weight="normal" font-size="12"><text id="slidesorterviewtexttag" text-decoration="underline">%s</text></g>)~";
// (second font, attachments text)
inline constexpr std::string_view kAttachmentsTab =
    R"~(<g id="attachmentsviewtext" stroke="white" fill="white" font-family="%s" font-weight="normal" font-size="12"><text id="attachmentsviewtexttag" text-decoration="underline">%s</text></g>)~";

inline constexpr std::string_view kFixedDefinitions =
    R"~(<g id="nextarrow" x="0" y="0" width="32" height="32"><image id="nextarrowImage" xlink:href="images/ArrowRight.gif" width="32" height="32"/></g>)~"
    R"~(<g id="prevarrow" x="0" y="0" width="32" height="32"><image id="prevarrowImage" xlink:href="images/ArrowLeft.gif" width="32" height="32"/></g>)~"
    R"~(<g id="uparrow" x="0" y="0" width="32" height="32"><image id="uparrowImage" xlink:href="images/ArrowUp.gif" width="32" height="32"/></g>)~"
    R"~(<g id="dwnarrow" x="0" y="0" width="32" height="32"><image id="dwnarrowImage" xlink:href="images/ArrowDown.gif" width="32" height="32"/></g>)~"
    R"~(<g id="textseparator" stroke="white" fill="white" font-family="Arial" font-weight="normal" font-size="14"><text>|</text></g>)~"
    R"~(<g id="thumbsborder" stroke="#5555ee" stroke-width="3" fill="none"><path d="M10,55 L10,565 M110,55 L110,565" /></g>)~"
    R"~(<g id="vertscrollbarrect"><rect x="0" y="0" width="20" height="420" fill="#99bbff" stroke="#99bbff" /></g>)~"
    R"~(<g id="slidevertscrollbarrect"><rect x="0" y="0" width="20" height="435" fill="#99bbff" stroke="#99bbff" /></g>)~"
    R"~(<g id="attachscrollbarrect"><rect x="0" y="0" width="20" height="435" fill="#99bbff" stroke="#99bbff" /></g>)~"
    R"~(<g id="uptriangle"><polygon points="10,0 20,20 0,20" fill="#113377" stroke="#113377"/></g>)~"
    R"~(<g id="dwntriangle"><polygon points="0,0 20,0 10,20" fill="#113377" stroke="#113377"/></g>)~"
    R"~(<g id="pagetitleborder" stroke="#336699" stroke-width="2" fill="none"><path d="M120,80 L990,80" /></g>)~"
    R"~(<g id="kavratechlogo"><image xlink:href="images/header_logo.gif" width="125" height="50"/></g>)~"
    R"~(<clipPath id="pagedisplayclip"><path fill="none" d="M130,90 L930,90 L930,540, L130,540 L130,90"/></clipPath>)~"
    R"~(<clipPath id="slidethumbsclip"><path fill="none" d="M110,70 L900,70 L900,560 L110,560 L110,70"/></clipPath>)~"
    R"~(<clipPath id="attachmentsclip"><path fill="none" d="M110,70 L900,70 L900,560 L110,560 L110,70"/></clipPath>)~"
    R"~(</defs>)~";

inline constexpr std::string_view kPageDisplayStart = R"~(<g clip-path="url(#pagedisplayclip)"><g id="pagedisplay">)~";
// (page number)
inline constexpr std::string_view kPageGroupStart = R"~(<g id="pagegrp%d" visibility="visible">)~";
inline constexpr std::string_view kPageGroupEnd = R"~(</g>)~";
inline constexpr std::string_view kPageDisplayEnd = R"~(</g></g>)~";

inline constexpr std::string_view kScriptStart = R"~(<script type="text/ecmascript"><![CDATA[)~";
// (page count, attachment count)
inline constexpr std::string_view kScriptCounts = R"~(var gNumPages = %d;var gNumAttachments = %d;)~";
// (normal, separator 1, slide sorter, separator 2, attachments)
inline constexpr std::string_view kScriptNavBar =
    R"~(var gNavBarNormalX = %d;var gNavBarSep1X = %d;var gNavBarSlideX = %d;var gNavBarSep2X = %d;var gNavBarAttachmentsX = %d;)~";
// (attachment count)
inline constexpr std::string_view kScriptAttachLinks = R"~(var gAttachLink = new Array(%d);)~";
// (0-based position, link)
inline constexpr std::string_view kScriptAttachLink = R"~(gAttachLink[%d] = "%s";)~";
inline constexpr std::string_view kScriptEnd = R"~(]]></script>)~";

inline constexpr std::string_view kSvgEnd = R"~(<g id="mainview"></g></svg>)~";

// (version, title, the four viewer texts, the two detection scripts, the SVG twice)
inline constexpr std::string_view kHostPage = R"~(<html>
<head>
<META NAME="GENERATOR" CONTENT="KAVRA Pagora %s" charset="utf-8">
<title>%s</title>
<script language="JavaScript">
<!--
var gDownLoadNow  = "%s";
var gToViewNeedSVG = "%s";
var gClickHere = "%s";
var gNoAdobeSvg = "%s";
// -->
</script>
<script language="JavaScript" src="%s"></script >
<script language="VBScript" src="%s"></script>
<script language="JavaScript">
<!--
checkAndGetSVGViewer();
// -->
</script >
</head>
<body topmargin=0 leftmargin=0 marginheight=0 marginwidth=0>
<script language="JavaScript">
<!--
emitSVG('src="%s" name="SVGEmbed" height="100%%" width="100%%" type="image/svg-xml"');
// -->
</script>
<noscript>
<embed src="%s" width="100%%" height="100%%" type="image/svg+xml" pluginspage="http://www.adobe.com/svg/viewer/install/" />
</noscript>
</body >
</html>
)~";

}  // namespace html_templates
