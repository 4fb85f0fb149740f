<?php
// Sends the browser on to the web control page named by PAGE. Only a plain page file name
// of this folder is accepted.
$page = isset($_GET['PAGE']) ? basename($_GET['PAGE']) : '';
if (!preg_match('/^[A-Za-z0-9_\-]+\.html$/', $page) || !is_file('../' . $page)) {
    http_response_code(404);
    echo 'Page not found';
    exit;
}
header('Location: ../' . rawurlencode($page));
