<?php
// KDSPRead: answers the web control pages with JSON; values come from the controller's own
// programs, so a controller without them answers an empty result.
header('Content-Type: application/json');
echo json_encode(array('result' => array()));
