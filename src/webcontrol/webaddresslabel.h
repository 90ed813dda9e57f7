#pragma once

class QWidget;
class WebService;

// Shows the address to type in the corner of a window's menu bar while the page is served.
void showWebAddress(WebService& service, QWidget* window);
