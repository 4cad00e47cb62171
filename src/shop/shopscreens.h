// The shop screens: buying and hiring, selling, the shop front and the inn.
// Each draws over page 3, which holds the backdrop (a picture of the map).
#pragma once

#include "shop/stock.h"
#include "ui/screen.h"

#include <array>
#include <string>
#include <vector>

namespace shopmode {
constexpr int buy = 0, hire = 1;
}

// A message over the screen for a few frames.
struct ShopMessage {
    std::string text;
    int style = 4;
    int frames = 0;
    void show(const std::string& t, int s) { text = t; style = s; frames = 10; }
    void draw(int parity, int page);
};

class BuyScreen : public Screen {
public:
    BuyScreen(Shop& shop, int mode);
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    int cursor = -1;      // entry under the cursor, -1 nothing on offer
    int top = 0;          // first entry shown
    Offer offer;
    ShopMessage message;
    std::array<std::string, 2> price;   // the price line, split
    std::array<std::string, 4> details; // name, two description lines, equipment or HP line

private:
    void builddetails();
    bool move(int dir);
    Shop& shop_;
    int mode_;
    ShopTexts texts_;       // read on entering, as the captions below
    std::string instock_;
    int parity_ = 0;
    int preview_ = 0;
    bool heropicture_ = false;
    std::vector<int32_t> sprite_;
    std::array<int32_t, 8> palette_{};
};

class SellScreen : public Screen {
public:
    explicit SellScreen(Shop& shop);
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;

    int cursor = 0;       // inventory slot
    int top = 0;          // first slot shown, a multiple of 3
    SalePrices prices;
    std::string info;
    ShopMessage message;

private:
    Shop& shop_;
    ShopTexts texts_;
    int parity_ = 0;
};

// Draws over page 3 as the caller left it: the shop front's map, or the
// screen as a text box left it.
class InnScreen : public Screen {
public:
    InnScreen(int price, int fadein);
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;
    void fadingin() override;
    int choice = 0;       // 0 pay, 1 cancel
    int result = 0;       // -1 paid and stayed

private:
    int price_;
    ShopTexts texts_;
    std::string costs_, have_;
    std::array<std::string, 2> answers_;
    int parity_ = 0;
};

class ShopFront : public Screen {
public:
    ShopFront(int shop, int fadein);
    FrameRules rules() const override { return {.playtime = true}; }
    void enter() override;
    bool step() override;
    void draw(int page) override;
    void fadingin() override;

    Shop shop;
    std::vector<std::pair<std::string, int>> entries;   // offered services, then Exit (-1)
    int cursor = 0;
    bool single = false;

private:
    bool runservice(int code);
    int parity_ = 0;
};

void shopbuy(Shop& shop, int mode);
void shopsell(Shop& shop);
// -1 when the party paid and stayed, 0 otherwise; choice in/out (0 pay).
int innscreen(int& choice, int price, int& fadein);
// Runs shop n; the caller puts the map's tileset back into page 3.
void shopfront(int n, int& fadein);
