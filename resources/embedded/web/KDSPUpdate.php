<?php
// KDSPUpdate: would stream parameter changes to the web control pages as server-sent events.
// No controller program reports such changes yet, so the script answers an error result
// instead of an empty stream: a browser's event source fails on it rather than waiting for
// changes that never come.
http_response_code(503);
header('Content-Type: application/json');
header('Cache-Control: no-cache');
echo json_encode(array('result' => array(), 'error' => 'Parameter access is not available on this controller.'));
