<?php
// Page-password gate of the web control pages. The home page's buttons and the page buttons
// link here with PAGE=<page file>. A page that has a password in the controller's
// password.conf opens only after that password was given once in this browser session; a
// wrong password, or a PAGE that names no page of the panel, gives the "Incorrect Password"
// page.
session_start();

// What a page file of the panel can be called: no blank, slash, backslash or control
// character, no leading dot, and ".html" at the end, so a name never leaves this folder.
$pagePattern = <<<'PATTERN'
^[^\x00-\x20\x7f/\\.][^\x00-\x20\x7f/\\]*\.html$
PATTERN;

function KincorrectPassword()
{
    http_response_code(403);
    echo "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       . "<link rel=\"stylesheet\" href=\"../styles/KHome.css\" type=\"text/css\" />\n"
       . "<title>Incorrect Password</title>\n</head>\n<body>\n"
       . "<div class=\"KHeader\">Incorrect Password</div>\n"
       . "<input class=\"KHomeButton\" type=\"button\" value=\"Home\" onClick=\"window.location='../index.html'\">\n"
       . "</body>\n</html>\n";
    exit;
}

// The page's password: empty when it has none or the panel has no password file; false when
// the file cannot be read, so that no page opens unchecked.
function KpagePassword($confPath, $page)
{
    if (!file_exists($confPath))
        return '';

    $conf = @simplexml_load_file($confPath, 'SimpleXMLElement', LIBXML_NONET);
    if ($conf === false)
        return false;

    foreach ($conf->PAGE as $entry)
        if ((string) $entry->PAGE_NAME === $page)
            return (string) $entry->PASSWORD;

    return '';
}

function KaskPassword($page)
{
    $shown = htmlspecialchars($page, ENT_QUOTES, 'UTF-8');
    $target = htmlspecialchars('KLogin.php?PAGE=' . rawurlencode($page), ENT_QUOTES, 'UTF-8');
    echo "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       . "<link rel=\"stylesheet\" href=\"../styles/KHome.css\" type=\"text/css\" />\n"
       . "<title>Password</title>\n</head>\n<body>\n"
       . "<div class=\"KHeader\">Password for " . $shown . "</div>\n"
       . "<form class=\"KMessage\" method=\"post\" action=\"" . $target . "\">\n"
       . "<input type=\"password\" name=\"PASSWORD\" autofocus>\n"
       . "<input class=\"KPageButton\" type=\"submit\" value=\"Open\">\n"
       . "</form>\n</body>\n</html>\n";
    exit;
}

$page = isset($_GET['PAGE']) && is_string($_GET['PAGE']) ? $_GET['PAGE'] : '';
if (!preg_match('~' . $pagePattern . '~D', $page) || !is_file(__DIR__ . '/../' . $page))
    KincorrectPassword();

$password = KpagePassword(__DIR__ . '/../../conf/password.conf', $page);
if ($password === false)
    KincorrectPassword();

if ($password !== '' && empty($_SESSION['KopenPages'][$page]))
{
    if ($_SERVER['REQUEST_METHOD'] !== 'POST')
        KaskPassword($page);

    $given = isset($_POST['PASSWORD']) && is_string($_POST['PASSWORD']) ? $_POST['PASSWORD'] : '';
    if (!hash_equals($password, $given))
        KincorrectPassword();

    session_regenerate_id(true);
    $_SESSION['KopenPages'][$page] = true;
}

header('Location: ../' . rawurlencode($page));
