// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

/// Music-rights tokens, one per licensed beat, numbered from 0 in mint order.
/// A burned token keeps its number: ownerOf and getRight then revert, and the
/// numbers after it stay where they are.
contract MusicRightsNft {
    struct Right {
        string beatTitle;
        string style;
        uint256 priceKVL;
        address originalCreator;
        uint256 mintedAt;
        bool isExclusive;
    }

    string public constant name = "KORVEL Music Rights";
    string public constant symbol = "KMR";

    address public immutable minter;
    uint256 public totalMinted;

    mapping(uint256 => address) private owners;
    mapping(address => uint256) private balances;
    mapping(uint256 => address) private tokenApprovals;
    mapping(address => mapping(address => bool)) private operatorApprovals;
    mapping(uint256 => Right) private rights;

    event Transfer(address indexed from, address indexed to, uint256 indexed tokenId);
    event Approval(address indexed owner, address indexed approved, uint256 indexed tokenId);
    event ApprovalForAll(address indexed owner, address indexed operator, bool approved);

    constructor() {
        minter = msg.sender;
    }

    function mint(
        address to,
        string calldata beatTitle,
        string calldata style,
        uint256 priceKVL,
        address originalCreator,
        bool isExclusive
    ) external returns (uint256 tokenId) {
        require(msg.sender == minter, "only the minter");
        require(to != address(0), "mint to the zero address");
        tokenId = totalMinted++;
        owners[tokenId] = to;
        balances[to] += 1;
        rights[tokenId] = Right(beatTitle, style, priceKVL, originalCreator, block.timestamp, isExclusive);
        emit Transfer(address(0), to, tokenId);
    }

    function ownerOf(uint256 tokenId) public view returns (address) {
        address owner = owners[tokenId];
        require(owner != address(0), "no such token");
        return owner;
    }

    function getRight(uint256 tokenId) external view returns (Right memory) {
        ownerOf(tokenId);
        return rights[tokenId];
    }

    function balanceOf(address owner) external view returns (uint256) {
        require(owner != address(0), "zero address has no balance");
        return balances[owner];
    }

    function approve(address approved, uint256 tokenId) external {
        address owner = ownerOf(tokenId);
        require(msg.sender == owner || operatorApprovals[owner][msg.sender], "not the owner or an operator");
        tokenApprovals[tokenId] = approved;
        emit Approval(owner, approved, tokenId);
    }

    function getApproved(uint256 tokenId) external view returns (address) {
        ownerOf(tokenId);
        return tokenApprovals[tokenId];
    }

    function setApprovalForAll(address operator, bool approved) external {
        operatorApprovals[msg.sender][operator] = approved;
        emit ApprovalForAll(msg.sender, operator, approved);
    }

    function isApprovedForAll(address owner, address operator) external view returns (bool) {
        return operatorApprovals[owner][operator];
    }

    function transferFrom(address from, address to, uint256 tokenId) external {
        address owner = ownerOf(tokenId);
        require(owner == from, "from is not the owner");
        require(to != address(0), "transfer to the zero address");
        require(_mayMove(owner, tokenId), "not the owner, approved or an operator");
        delete tokenApprovals[tokenId];
        balances[from] -= 1;
        balances[to] += 1;
        owners[tokenId] = to;
        emit Transfer(from, to, tokenId);
    }

    function burn(uint256 tokenId) external {
        address owner = ownerOf(tokenId);
        require(_mayMove(owner, tokenId), "not the owner, approved or an operator");
        delete tokenApprovals[tokenId];
        delete rights[tokenId];
        balances[owner] -= 1;
        delete owners[tokenId];
        emit Transfer(owner, address(0), tokenId);
    }

    function _mayMove(address owner, uint256 tokenId) private view returns (bool) {
        return msg.sender == owner || tokenApprovals[tokenId] == msg.sender || operatorApprovals[owner][msg.sender];
    }
}
