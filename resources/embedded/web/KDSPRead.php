<?php
// KDSPRead: reads one parameter for the web control pages, answering with JSON. No
// controller program carries out such a request yet, so the script answers an error result
// rather than an empty success, and a page can tell that nothing was read or written.
http_response_code(503);
header('Content-Type: application/json');
header('Cache-Control: no-cache');
echo json_encode(array('result' => array(), 'error' => 'Parameter access is not available on this controller.'));
