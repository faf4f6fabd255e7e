// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

import "./IKvl.sol";

interface IMusicRights {
    function ownerOf(uint256 tokenId) external view returns (address);
    function transferFrom(address from, address to, uint256 tokenId) external;
}

/// Fixed-price sales of music-rights tokens for KVL. The seller keeps the token
/// until a sale and must have approved the marketplace to move it; the buyer
/// must have approved the marketplace for the price.
contract BeatMarketplace {
    struct Listing {
        address seller;
        uint256 price;
    }

    IMusicRights public immutable rights;
    IKvl public immutable token;
    mapping(uint256 => Listing) public listings;

    event Listed(uint256 indexed tokenId, address indexed seller, uint256 price);
    event ListingCanceled(uint256 indexed tokenId);
    event Sold(uint256 indexed tokenId, address indexed seller, address indexed buyer, uint256 price);

    constructor(IMusicRights musicRights, IKvl kvl) {
        rights = musicRights;
        token = kvl;
    }

    function list(uint256 tokenId, uint256 price) external {
        require(rights.ownerOf(tokenId) == msg.sender, "only the owner can list");
        require(price > 0, "price is zero");
        listings[tokenId] = Listing(msg.sender, price);
        emit Listed(tokenId, msg.sender, price);
    }

    function cancelListing(uint256 tokenId) external {
        require(listings[tokenId].seller == msg.sender, "only the seller can cancel");
        delete listings[tokenId];
        emit ListingCanceled(tokenId);
    }

    function buy(uint256 tokenId) external {
        Listing memory listing = listings[tokenId];
        require(listing.seller != address(0), "not for sale");
        // The token may have changed hands since it was listed.
        require(rights.ownerOf(tokenId) == listing.seller, "listing is stale");
        delete listings[tokenId];
        require(token.transferFrom(msg.sender, listing.seller, listing.price), "token transfer failed");
        rights.transferFrom(listing.seller, msg.sender, tokenId);
        emit Sold(tokenId, listing.seller, msg.sender, listing.price);
    }
}
